#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"
#include "platform/PixelBox.h"

namespace platform {

// The vector drawing of a Shape: a recorded path of lines and circles, filled between beginFill
// and endFill and stroked while a line style is set. Nothing is drawn until the shape is drawn
// into a surface; then each fill and each run of strokes of one style is rasterised on its own
// (anti-aliased; strokes centred on the path with round caps and joins; fills even-odd) and
// blended source-over with its colour and alpha.
class Graphics {
 public:
  Graphics();
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Empties the path, drops the line and fill styles and puts the pen at (0, 0).
  void clear();
  // Lines drawn from now on: thickness in target pixels (0 to 255; 0 draws the thinnest line,
  // one pixel wide; NaN draws no lines), colour 0xRRGGBB, alpha 0 to 1.
  void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0,
                 double alpha = 1.0);
  // Starts a fill at the pen (ending an open one first).
  void beginFill(uint32_t color, double alpha = 1.0);
  // Closes the open fill.
  void endFill();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  // A whole circle as its own part of the path; the pen ends at (x + radius, y).
  void drawCircle(double x, double y, double radius);

  // Rasterises what was recorded into target, matrix mapping the path into target pixels.
  // Only what lands on the target is computed: the work and memory follow the part of the
  // target a shape covers, whatever its coordinates. Parts with coordinates that are not finite
  // draw nothing.
  // With clip, only the target's pixels inside it are drawn, each as it is without the clip.
  void renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                const PixelBox* clip = nullptr) const;

  // One frame of the program has passed for this shape alone (shapesFrameDone counts one for
  // every shape). Shapes drawn again as they were are blended from the coverage kept for them;
  // what no frame has drawn for three seconds of frames at 30 a second is dropped, and its
  // memory given back, also while nothing is drawn.
  void frameDone();
  // The bytes the kept coverage takes (for tests and measurements).
  size_t keptBytes() const;

 private:
  struct Layer {
    bool fill = false;
    uint32_t color = 0;
    double alpha = 1;
    double thickness = 0;
  };
  // One part of the path: a polyline (its points are the vertices that name it, in order) or
  // a circle.
  struct Figure {
    int layer = 0;
    bool circle = false;
    double cx = 0, cy = 0, radius = 0;
  };
  struct Vertex {
    int figure = 0;
    double x = 0, y = 0;
  };
  struct Scratch;

  int currentLineLayer();
  int newFigure(int layer, bool circle);
  void extend(int& figure, int layer, double x, double y);

  std::vector<Layer> layers_;
  std::vector<Figure> figures_;
  std::vector<Vertex> vertices_;
  // What every render works with, kept from one to the next: once its buffers have grown to fit
  // the shape, drawing it again allocates nothing but the spans it keeps of its outlines.
  std::unique_ptr<Scratch> scratch_;

  double penX_ = 0, penY_ = 0;
  bool lineOn_ = false;
  Layer line_;
  int fillLayer_ = -1;   // the open fill, or -1
  int lineLayer_ = -1;   // the layer strokes go to now, or -1 until the next stroke makes one
  int fillFigure_ = -1;  // the polyline a lineTo extends in the fill, or -1
  int lineFigure_ = -1;  // the polyline a lineTo extends in the strokes, or -1
};

// One frame of the program has passed: every Graphics ages the coverage it keeps (see
// Graphics::frameDone). The program's loop calls this once a step, on the thread that draws.
void shapesFrameDone();

// A display object that shows its graphics.
class Shape : public DisplayObject {
 public:
  Graphics graphics;
  // While set, only the pixels of a target inside this box are drawn: those come out as they do
  // without it, the others stay as they are.
  std::optional<PixelBox> clip;

  void renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                bool smoothing) const override;
};

}  // namespace platform
