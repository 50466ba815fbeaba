#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Events.h"
#include "platform/Geom.h"

namespace platform {

class DisplayObjectContainer;
class Stage;

// The display list does not own its objects: whoever makes an object keeps it alive (the
// library's modules hold theirs in shared_ptrs, the shell holds the root object). An object
// leaves its parent when it is destroyed.
class DisplayObject : public EventDispatcher {
 public:
  DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  ~DisplayObject() override;

  double x = 0;
  double y = 0;
  double scaleX = 1;
  double scaleY = 1;
  bool visible = true;

  // The displayed size in the parent's coordinates; setting it changes the scale.
  virtual double width() const;
  virtual double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);

  DisplayObjectContainer* parent() const { return parent_; }
  // The stage this object is on, or null when it is not on the stage.
  virtual Stage* stage() const;

  // This object's own transform in its parent: scale, then translation by (x, y).
  Matrix localMatrix() const;

  // Draws the object into target through matrix, which maps the object's own coordinates to
  // the target's. Objects that show nothing leave it empty.
  virtual void renderTo(BitmapData& target, const Matrix& matrix,
                        const ColorTransform* colorTransform, bool smoothing) const;

  // The unscaled size of what the object shows (0 for an empty object).
  virtual double contentWidth() const { return 0; }
  virtual double contentHeight() const { return 0; }

 private:
  friend class DisplayObjectContainer;
  DisplayObjectContainer* parent_ = nullptr;
};

class DisplayObjectContainer : public DisplayObject {
 public:
  ~DisplayObjectContainer() override;

  // Adds child on top (moving it to the top when it is already a child here). When the
  // container is on the stage and the child was not, "addedToStage" is dispatched on the
  // child at once, inside this call.
  void addChild(DisplayObject* child);
  void removeChild(DisplayObject* child);
  bool contains(const DisplayObject* child) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayObject* getChildAt(int index) const;

  void renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                bool smoothing) const override;
  double contentWidth() const override;
  double contentHeight() const override;

 private:
  std::vector<DisplayObject*> children_;
};

class Sprite : public DisplayObjectContainer {};

// How a Bitmap is placed on whole pixels; kept on the bitmap, the renderer always samples the
// nearest pixel.
namespace PixelSnapping {
inline constexpr const char* NEVER = "never";
inline constexpr const char* AUTO = "auto";
inline constexpr const char* ALWAYS = "always";
}  // namespace PixelSnapping

// Shows a BitmapData. Its width and height are the surface's size times the scale.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(BitmapDataPtr data = nullptr, bool smooth = false)
      : bitmapData(std::move(data)), smoothing(smooth) {}

  BitmapDataPtr bitmapData;
  bool smoothing = false;
  std::string pixelSnapping = PixelSnapping::AUTO;

  void renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                bool smoothing) const override;
  double contentWidth() const override;
  double contentHeight() const override;
};

namespace StageAlign {
inline constexpr const char* TOP_LEFT = "TL";
}
namespace StageScaleMode {
inline constexpr const char* NO_SCALE = "noScale";
inline constexpr const char* SHOW_ALL = "showAll";
}  // namespace StageScaleMode
namespace StageDisplayState {
inline constexpr const char* NORMAL = "normal";
inline constexpr const char* FULL_SCREEN_INTERACTIVE = "fullScreenInteractive";
}  // namespace StageDisplayState
namespace StageQuality {
inline constexpr const char* HIGH = "high";
}

// The window's stage: the root of the display list.
class Stage : public DisplayObjectContainer {
 public:
  Stage* stage() const override { return const_cast<Stage*>(this); }

  std::string align;
  std::string scaleMode = StageScaleMode::SHOW_ALL;
  std::string displayState = StageDisplayState::NORMAL;
  std::string quality = StageQuality::HIGH;
  double frameRate = 60;
  uint32_t color = 0;
  int stageWidth = 0;
  int stageHeight = 0;
};

}  // namespace platform
