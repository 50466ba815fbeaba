#include "platform/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/raster/Arc.h"
#include "platform/raster/BlendShape.h"
#include "platform/raster/Clip.h"
#include "platform/raster/FillPieces.h"
#include "platform/raster/OutlineSink.h"
#include "platform/raster/Path.h"
#include "platform/raster/Stroke.h"
#include "platform/raster/TileCut.h"

namespace platform {

using namespace raster;

namespace {

// A closed path of four corners (a fifth point may repeat the first) along the axes, every
// corner on whole pixels: the rectangle it bounds, [x0, x1) x [y0, y1).
bool pixelRectangle(const Point* p, uint32_t n, double& x0, double& y0, double& x1, double& y1) {
  if (n == 5 && (p[4].x != p[0].x || p[4].y != p[0].y)) return false;
  if (n != 4 && n != 5) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    if (p[i].x != std::floor(p[i].x) || p[i].y != std::floor(p[i].y)) return false;
  }
  const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!across && !down) return false;
  x0 = std::min(p[0].x, p[2].x);
  x1 = std::max(p[0].x, p[2].x);
  y0 = std::min(p[0].y, p[2].y);
  y1 = std::max(p[0].y, p[2].y);
  return true;
}

// A layer's colour and alpha (NaN: none) through the colour transform, if any; alpha ends in
// [0, 1].
void throughColourTransform(const ColorTransform* colorTransform, uint32_t& rgb, double& alpha) {
  alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
  if (colorTransform) {
    const ColorTransform& ct = *colorTransform;
    rgb = ct.transformRgb(rgb);
    alpha = alpha * ct.alphaMultiplier + ct.alphaOffset / 255.0;
    alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
  }
}

// The pixels of a W x H target that the path's points and circles, spread by reach, may touch.
PixelBox pixelsReached(const Path& path, double reach, int W, int H) {
  double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  for (const Point& p : path.points) {
    bx0 = std::min(bx0, p.x);
    by0 = std::min(by0, p.y);
    bx1 = std::max(bx1, p.x);
    by1 = std::max(by1, p.y);
  }
  for (const Circle& c : path.circles) {
    bx0 = std::min(bx0, c.cx - c.r);
    by0 = std::min(by0, c.cy - c.r);
    bx1 = std::max(bx1, c.cx + c.r);
    by1 = std::max(by1, c.cy + c.r);
  }
  return pixelsTouched(bx0 - reach, by0 - reach, bx1 + reach, by1 + reach, W, H);
}

}  // namespace

// Everything a render works with, kept from one render to the next: once its buffers have grown
// to what the shape needs, drawing the shape again allocates nothing but the spans the sink keeps
// of its outlines (see SpanReuse).
struct Graphics::Scratch {
  // The vertices of every figure, figure by figure, in target pixels: those of figure f are
  // sorted[order[f]] to sorted[order[f + 1]] (next: where the next vertex of each figure goes
  // while they are sorted).
  std::vector<Point> sorted;
  std::vector<uint32_t> order, next;
  // The path of the layer being drawn, in target pixels.
  Path layer;
  // The layer cut to the tile being drawn.
  TileCut tile;
  // The rasteriser with the outline, the kept spans and the colour table; the stroker; the fills
  // drawn in pieces.
  OutlineSink sink;
  Stroke stroke{sink.library};  // after sink, whose rasteriser it starts from
  FillPieces pieces;

  void sortVertices(const Graphics& g, const Matrix& m);
  // Collects layer li's figures in target pixels into layer; false when one of them is not
  // finite.
  bool gatherLayer(const Graphics& g, size_t li, const Matrix& m);
  bool fillPixelRectangle(BitmapData& target, const PixelBox& reach, uint32_t rgb, double alpha);
  // Draws the layer's path where it reaches one tile (at most kTile pixels on a side), in the
  // part of the tile given; whatever cuts it further goes by the tile, not the part.
  void drawTile(BitmapData& target, const PixelBox& tile, const PixelBox& part, bool fill,
                double halfWidth);
};

Graphics::Graphics() : scratch_(std::make_unique<Scratch>()) {}
Graphics::~Graphics() = default;

void Graphics::clear() {
  layers_.clear();
  figures_.clear();
  vertices_.clear();
  penX_ = penY_ = 0;
  lineOn_ = false;
  fillLayer_ = lineLayer_ = fillFigure_ = lineFigure_ = -1;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  lineLayer_ = -1;
  lineFigure_ = -1;
  lineOn_ = !std::isnan(thickness);
  line_.fill = false;
  line_.color = color & 0xFFFFFFu;
  line_.alpha = alpha;
  line_.thickness = std::clamp(thickness, 0.0, 255.0);
}

void Graphics::beginFill(uint32_t color, double alpha) {
  if (fillLayer_ >= 0) endFill();
  layers_.push_back({true, color & 0xFFFFFFu, alpha, 0});
  fillLayer_ = int(layers_.size()) - 1;
  fillFigure_ = -1;
  // Lines drawn from here on lie over this fill.
  lineLayer_ = -1;
  lineFigure_ = -1;
}

void Graphics::endFill() {
  fillLayer_ = -1;
  fillFigure_ = -1;
}

int Graphics::currentLineLayer() {
  if (lineLayer_ < 0) {
    layers_.push_back(line_);
    lineLayer_ = int(layers_.size()) - 1;
  }
  return lineLayer_;
}

int Graphics::newFigure(int layer, bool circle) {
  Figure f;
  f.layer = layer;
  f.circle = circle;
  figures_.push_back(f);
  return int(figures_.size()) - 1;
}

void Graphics::extend(int& figure, int layer, double x, double y) {
  if (figure < 0) {
    figure = newFigure(layer, false);
    vertices_.push_back({figure, penX_, penY_});
  }
  vertices_.push_back({figure, x, y});
}

void Graphics::moveTo(double x, double y) {
  penX_ = x;
  penY_ = y;
  fillFigure_ = -1;
  lineFigure_ = -1;
}

void Graphics::lineTo(double x, double y) {
  if (fillLayer_ >= 0) extend(fillFigure_, fillLayer_, x, y);
  if (lineOn_) extend(lineFigure_, currentLineLayer(), x, y);
  penX_ = x;
  penY_ = y;
}

void Graphics::drawCircle(double x, double y, double radius) {
  auto add = [&](int layer) {
    Figure& f = figures_[size_t(newFigure(layer, true))];
    f.cx = x;
    f.cy = y;
    f.radius = radius;
  };
  if (fillLayer_ >= 0) add(fillLayer_);
  if (lineOn_) add(currentLineLayer());
  fillFigure_ = -1;
  lineFigure_ = -1;
  penX_ = x + radius;
  penY_ = y;
}

// The vertices of each figure in order, figure by figure (a counting sort: fills and lines drawn
// together interleave their vertices), in target pixels.
void Graphics::Scratch::sortVertices(const Graphics& g, const Matrix& m) {
  sorted.resize(g.vertices_.size());
  if (g.figures_.size() == 1) {
    // Most shapes have one figure: its vertices are in order already.
    order.resize(2);
    order[0] = 0;
    order[1] = uint32_t(g.vertices_.size());
    for (size_t i = 0; i < g.vertices_.size(); ++i) {
      sorted[i] = m.transformPoint({g.vertices_[i].x, g.vertices_[i].y});
    }
  } else {
    order.assign(g.figures_.size() + 1, 0);
    for (const Vertex& v : g.vertices_) ++order[size_t(v.figure) + 1];
    for (size_t i = 1; i < order.size(); ++i) order[i] += order[i - 1];
    next.assign(order.begin(), order.end() - 1);
    for (const Vertex& v : g.vertices_) {
      sorted[next[size_t(v.figure)]++] = m.transformPoint({v.x, v.y});
    }
  }
}

bool Graphics::Scratch::gatherLayer(const Graphics& g, size_t li, const Matrix& m) {
  layer.clear();
  std::vector<Point>& points = layer.points;
  std::vector<Run>& runs = layer.runs;
  std::vector<Circle>& circles = layer.circles;
  const bool fill = g.layers_[li].fill;
  // A circle stays a circle under translation, uniform scaling, rotation and reflection.
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  const bool similar = (m.a == m.d && m.b == -m.c) || (m.a == -m.d && m.b == m.c);
  bool finite = true;
  for (size_t fi = 0; fi < g.figures_.size() && finite; ++fi) {
    const Figure& f = g.figures_[fi];
    if (f.layer != int(li)) continue;
    if (!f.circle) {
      const uint32_t first = order[fi], count = order[fi + 1] - order[fi];
      if (count < 2 || (fill && count < 3)) continue;
      runs.push_back({uint32_t(points.size()), count});
      for (uint32_t i = 0; i < count; ++i) {
        const Point& p = sorted[first + i];
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        points.push_back(p);
      }
      continue;
    }
    const double r = std::fabs(f.radius);
    if (!std::isfinite(f.cx) || !std::isfinite(f.cy) || !std::isfinite(r)) return false;
    if (similar) {
      const Point c = m.transformPoint({f.cx, f.cy});
      circles.push_back({c.x, c.y, r * sx});
      finite = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(r * sx);
      continue;
    }
    // Skewed or stretched: an ellipse, drawn as the chords of the circle, transformed.
    const int n = arcSegments(r * std::max(sx, sy), 2 * std::numbers::pi);
    runs.push_back({uint32_t(points.size()), uint32_t(n + 1)});
    for (int i = 0; i <= n; ++i) {
      const double t = 2 * std::numbers::pi * (i % n) / n;
      const Point p = m.transformPoint({f.cx + r * std::cos(t), f.cy + r * std::sin(t)});
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      points.push_back(p);
    }
  }
  return finite;
}

// A filled layer that is a rectangle along the axes with its corners on whole pixels covers
// whole pixels fully and nothing beside them: it is drawn without an outline, within reach (the
// layer's box on the target). False, with nothing drawn, for any other layer.
bool Graphics::Scratch::fillPixelRectangle(BitmapData& target, const PixelBox& reach, uint32_t rgb,
                                           double alpha) {
  if (!layer.circles.empty() || layer.runs.size() != 1) return false;
  double rx0, ry0, rx1, ry1;
  if (!pixelRectangle(layer.at(layer.runs[0]), layer.runs[0].count, rx0, ry0, rx1, ry1)) {
    return false;
  }
  const PixelBox rect{int(std::max(rx0, double(reach.x0))), int(std::max(ry0, double(reach.y0))),
                      int(std::min(rx1, double(reach.x1))), int(std::min(ry1, double(reach.y1)))};
  // Whole pixels take the colour at full coverage alone.
  sink.useFullColour(rgb, alpha);
  blendShape(target, rect, {}, sink.sources);
  return true;
}

// Draws the layer's path where it reaches the tile: cut near the tile and moved to its corner,
// then filled or stroked into the outline, which is drawn whenever it fills up and at the end.
void Graphics::Scratch::drawTile(BitmapData& target, const PixelBox& t, const PixelBox& part,
                                 bool fill, double halfWidth) {
  const Box cut{t.x0 - kCutMargin, t.y0 - kCutMargin, t.x1 + kCutMargin, t.y1 + kCutMargin};
  tile.cut(layer, fill, cut, t.x0, t.y0);
  const Path& path = tile.path;
  const OutlineTarget to{target, part, t.x0, t.y0};
  sink.outline.clear();
  if (fill && FillPieces::needed(path)) {
    pieces.fill(path, sink, to, t);
  } else if (fill) {
    for (const Run& run : path.runs) {
      sink.makeRoom(to, true, int(run.count), 1);
      sink.addContour(path.points, run.first, run.count);
    }
    for (const Circle& c : path.circles) {
      sink.makeRoom(to, true, kMaxArcSegments, 1);
      sink.outline.addCircle(c.cx, c.cy, c.r, true);
    }
  } else {
    for (const Run& run : path.runs) stroke.add(path.at(run), run.count, sink, pieces, to, t);
    const bool positive = stroke.strokesPositive();
    for (const Circle& c : path.circles) {
      // A ring: the circle grown by the half width, less the circle shrunk by it.
      sink.makeRoom(to, false, 2 * kMaxArcSegments, 2);
      sink.outline.addCircle(c.cx, c.cy, c.r + halfWidth, positive);
      if (c.r > halfWidth) sink.outline.addCircle(c.cx, c.cy, c.r - halfWidth, !positive);
    }
  }
  sink.flush(to, fill);
}

void Graphics::renderTo(BitmapData& target, const Matrix& m, const ColorTransform* colorTransform,
                        const PixelBox* clip) const {
  if (target.disposed() || layers_.empty()) return;
  Scratch& s = *scratch_;
  const int W = target.width(), H = target.height();

  s.sortVertices(*this, m);

  for (size_t li = 0; li < layers_.size(); ++li) {
    const Layer& layer = layers_[li];
    uint32_t rgb = layer.color;
    double alpha = layer.alpha;
    throughColourTransform(colorTransform, rgb, alpha);
    if ((OutlineSink::source(rgb, alpha, 255) >> 24) == 0) continue;

    // A figure that is not finite drops the layer.
    if (!s.gatherLayer(*this, li, m) || s.layer.empty()) continue;
    const double halfWidth = layer.fill ? 0 : std::max(layer.thickness, 1.0) * 0.5;
    const double reach = halfWidth + 1;  // how far coverage can spread beyond the path

    const PixelBox box = pixelsReached(s.layer, reach, W, H);
    // What is drawn of it: the tiles stay those of the whole box, each cut as it is without the
    // clip (and a fill in pieces halved from the whole tile), so that every pixel drawn comes
    // out the same.
    const PixelBox drawn = clip ? box.intersected(*clip) : box;
    if (drawn.empty()) continue;

    if (layer.fill && s.fillPixelRectangle(target, drawn, rgb, alpha)) continue;

    // The source pixel for each coverage: the colour with alpha x coverage, kept while the
    // colour and alpha stay the same from one render to the next.
    s.sink.useColour(rgb, alpha);
    if (!layer.fill) s.stroke.setWidth(halfWidth);
    for (int ty = box.y0; ty < box.y1; ty += kTile) {
      for (int tx = box.x0; tx < box.x1; tx += kTile) {
        const PixelBox tile{tx, ty, std::min(tx + kTile, box.x1), std::min(ty + kTile, box.y1)};
        const PixelBox part = tile.intersected(drawn);
        if (!part.empty()) s.drawTile(target, tile, part, layer.fill, halfWidth);
      }
    }
  }
}

void Graphics::frameDone() {
  scratch_->sink.reuse.frameDone();
}

void shapesFrameDone() {
  SpanReuse::frameDoneForAll();
}

size_t Graphics::keptBytes() const {
  return scratch_->sink.reuse.bytes();
}

void Shape::renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                     bool) const {
  graphics.renderTo(target, matrix, colorTransform, clip ? &*clip : nullptr);
}

}  // namespace platform
