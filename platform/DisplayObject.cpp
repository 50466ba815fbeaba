/*
 * Implements the display list, where each object keeps a raw pointer to its parent and each
 * container keeps raw child pointers in drawing order. Both sides unlink on destruction, so
 * neither is left holding a pointer to a destroyed object. The stage is found by walking up the
 * parents to a Stage, which overrides stage(). Rendering walks the children and joins each child's
 * local matrix with its parent's, ending in Bitmap drawing its surface through BitmapData::draw.
 * Displayed sizes are the content size times the scale.
 */
#include "platform/DisplayObject.h"

#include <algorithm>

namespace platform {

DisplayObject::~DisplayObject() {
  if (parent_) parent_->removeChild(this);
}

double DisplayObject::width() const {
  return contentWidth() * scaleX;
}
double DisplayObject::height() const {
  return contentHeight() * scaleY;
}

void DisplayObject::setWidth(double w) {
  const double cw = contentWidth();
  // With empty content the scale is left alone rather than divided by zero; content 50 and w 100
  // give scaleX 2.
  if (cw != 0) scaleX = w / cw;
}

void DisplayObject::setHeight(double h) {
  const double ch = contentHeight();
  if (ch != 0) scaleY = h / ch;
}

Stage* DisplayObject::stage() const {
  // Only Stage returns itself, so an object in a subtree that is not attached to the stage gets
  // null.
  return parent_ ? parent_->stage() : nullptr;
}

Matrix DisplayObject::localMatrix() const {
  Matrix m;
  // Scale comes before translation: the point (1, 1) with scaleX 2 and x 10 maps to x 12.
  m.scale(scaleX, scaleY);
  m.translate(x, y);
  return m;
}

void DisplayObject::renderTo(BitmapData&, const Matrix&, const ColorTransform*, bool) const {}

DisplayObjectContainer::~DisplayObjectContainer() {
  // Clearing each child's parent keeps its later destructor from calling removeChild on this
  // destroyed container.
  for (DisplayObject* c : children_) c->parent_ = nullptr;
}

void DisplayObjectContainer::addChild(DisplayObject* child) {
  if (!child || child == this) return;
  // This is read before reparenting, because removal from the old parent would change it.
  const bool wasOnStage = child->stage() != nullptr;
  if (child->parent_) {
    auto& siblings = child->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  }
  children_.push_back(child);
  child->parent_ = this;
  // Only a child newly reaching the stage gets the event; a move between containers on the stage
  // sends nothing.
  if (!wasOnStage && stage()) {
    Event e(EventType::ADDED_TO_STAGE);
    child->dispatchEvent(e);
  }
}

void DisplayObjectContainer::removeChild(DisplayObject* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  return std::find(children_.begin(), children_.end(), child) != children_.end();
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[size_t(index)];
}

void DisplayObjectContainer::renderTo(BitmapData& target, const Matrix& matrix,
                                      const ColorTransform* colorTransform, bool smoothing) const {
  for (const DisplayObject* c : children_) {
    if (!c->visible) continue;
    Matrix m = c->localMatrix();
    // The child's local transform is applied first and the parent's matrix after it, taking child
    // coordinates to target coordinates.
    m.concat(matrix);
    c->renderTo(target, m, colorTransform, smoothing);
  }
}

double DisplayObjectContainer::contentWidth() const {
  double w = 0;
  // The furthest right edge measured from the origin, so children at negative x do not widen it,
  // and an empty container gives 0.
  for (const DisplayObject* c : children_) w = std::max(w, c->x + c->width());
  return w;
}

double DisplayObjectContainer::contentHeight() const {
  double h = 0;
  for (const DisplayObject* c : children_) h = std::max(h, c->y + c->height());
  return h;
}

void Bitmap::renderTo(BitmapData& target, const Matrix& matrix,
                      const ColorTransform* colorTransform, bool smoothingArg) const {
  if (!bitmapData) return;
  // Smoothing is used when either the caller or the bitmap asks for it.
  target.draw(*bitmapData, &matrix, colorTransform, smoothingArg || smoothing);
}

double Bitmap::contentWidth() const {
  return bitmapData ? bitmapData->width() : 0;
}
double Bitmap::contentHeight() const {
  return bitmapData ? bitmapData->height() : 0;
}

}  // namespace platform
