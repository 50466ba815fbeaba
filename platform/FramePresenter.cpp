#include "platform/FramePresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace platform::FramePresenter {

namespace {

struct Texture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool used = false;
  std::vector<uint32_t> shown;  // the pixels last uploaded
};

// One bitmap as a frame shows it: its surface and where and how it lands in the window.
struct Shown {
  const BitmapData* data = nullptr;
  float x = 0, y = 0, w = 0, h = 0;
  int flip = 0;
  bool smoothing = false;
  bool transparent = false;
  bool operator==(const Shown&) const = default;
};

struct State {
  SDL_Renderer* renderer = nullptr;
  bool softwareRenderer = false;
  bool needsPresent = false;
  std::map<const BitmapData*, Texture> textures;
  // What the window shows now: a frame that would show the same is not presented again.
  std::vector<Shown> shownFrame;
  uint32_t shownColor = 0;
};

// Never destroyed, like Lib's own state, whose shutdown comes here and may run that late.
State& state() {
  static State* const s = std::make_unique<State>().release();
  return *s;
}

Texture& textureFor(const BitmapData& data) {
  State& s = state();
  Texture& t = s.textures[&data];
  if (t.texture && (t.width != data.width() || t.height != data.height())) {
    SDL_DestroyTexture(t.texture);
    t.texture = nullptr;
  }
  if (!t.texture) {
    t.shown.clear();  // a new texture holds nothing yet
    t.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  data.width(), data.height());
    t.width = data.width();
    t.height = data.height();
  }
  t.used = true;
  return t;
}

// Where a bitmap lands: its rectangle in the window, flipped where the scale is negative.
Shown place(const Bitmap& bitmap, const Placement& p) {
  const BitmapData& data = *bitmap.bitmapData;
  double w = data.width() * p.sx, h = data.height() * p.sy;
  double x = p.tx, y = p.ty;
  int flip = SDL_FLIP_NONE;
  if (w < 0) {
    x += w;
    w = -w;
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (h < 0) {
    y += h;
    h = -h;
    flip |= SDL_FLIP_VERTICAL;
  }
  return {&data,    float(x), float(y),         float(w),
          float(h), flip,     bitmap.smoothing, data.transparent()};
}

// The bitmaps the display list shows, bottom first.
void collect(const DisplayObjectContainer& container, const Placement& p, std::vector<Shown>& out) {
  for (int i = 0; i < container.numChildren(); ++i) {
    const DisplayObject* child = container.getChildAt(i);
    if (!child->visible) continue;
    Placement c{p.sx * child->scaleX, p.sy * child->scaleY, p.tx + child->x * p.sx,
                p.ty + child->y * p.sy};
    if (const auto* bitmap = dynamic_cast<const Bitmap*>(child)) {
      if (bitmap->bitmapData && !bitmap->bitmapData->disposed()) out.push_back(place(*bitmap, c));
    } else if (const auto* inner = dynamic_cast<const DisplayObjectContainer*>(child)) {
      collect(*inner, c, out);
    }
  }
}

std::vector<Shown> frameOfStage(const Stage& stage, const Placement& placement) {
  std::vector<Shown> frame;
  collect(stage, placement, frame);
  return frame;
}

// Brings the texture up to the surface's pixels and tells whether any of them changed. Only the
// box written since the last look is compared with the pixels last uploaded, and only the rows
// in it that differ are uploaded again: a surface that was drawn over with the same picture
// (an input line drawn again with its cursor where it was) costs one small compare.
bool syncTexture(const BitmapData& data, Texture& t, PixelBox* changed = nullptr) {
  const size_t width = size_t(data.width());
  const size_t n = width * size_t(data.height());
  const PixelBox box = data.takeChanges();
  if (t.shown.size() != n) {
    t.shown.assign(data.pixels(), data.pixels() + n);
    if (t.texture) SDL_UpdateTexture(t.texture, nullptr, data.pixels(), data.width() * 4);
    if (changed) *changed = changed->united(data.bounds());
    return true;
  }
  int first = box.y1, last = box.y0 - 1;
  const size_t bytes = size_t(box.width()) * 4;
  for (int y = box.y0; y < box.y1; ++y) {
    const size_t at = size_t(y) * width + size_t(box.x0);
    if (std::memcmp(t.shown.data() + at, data.pixels() + at, bytes) == 0) continue;
    std::memcpy(t.shown.data() + at, data.pixels() + at, bytes);
    first = std::min(first, y);
    last = y;
  }
  if (last < first) return false;
  if (changed) *changed = changed->united({box.x0, first, box.x1, last + 1});
  if (t.texture) {
    const SDL_Rect rect{box.x0, first, box.width(), last - first + 1};
    SDL_UpdateTexture(t.texture, &rect, data.pixels() + size_t(first) * width + size_t(box.x0),
                      data.width() * 4);
  }
  return true;
}

void drawShown(const Shown& b) {
  State& s = state();
  const BitmapData& data = *b.data;
  Texture& t = textureFor(data);
  if (!t.texture) return;
  syncTexture(data, t);
  SDL_SetTextureScaleMode(t.texture, b.smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(t.texture, b.transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  const SDL_FRect dst{b.x, b.y, b.w, b.h};
  SDL_RenderCopyExF(s.renderer, t.texture, nullptr, &dst, 0, nullptr, SDL_RendererFlip(b.flip));
}

// Draws the frame into the renderer (not yet shown).
void render(const std::vector<Shown>& frame, uint32_t color) {
  State& s = state();
  for (auto& [data, t] : s.textures) t.used = false;
  SDL_SetRenderDrawColor(s.renderer, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 0xFF);
  SDL_RenderClear(s.renderer);
  for (const Shown& b : frame) drawShown(b);
  for (auto it = s.textures.begin(); it != s.textures.end();) {
    if (it->second.used) {
      ++it;
    } else {
      SDL_DestroyTexture(it->second.texture);
      it = s.textures.erase(it);
    }
  }
}

// Draws again only the part of the window that shows the box of the one picture on the stage,
// over the frame the window shows already, and tells whether it could: only SDL's software
// renderer keeps the last frame in the window, and only a picture scaled by whole numbers to
// whole pixels maps a part of it onto exactly the window pixels the whole picture gave them.
bool renderPart(const std::vector<Shown>& frame, const PixelBox& box) {
  State& s = state();
  if (!s.softwareRenderer || frame.size() != 1 || box.empty()) return false;
  const Shown& b = frame[0];
  const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 1e6f; };
  if (b.flip != 0 || b.transparent || !whole(b.x) || !whole(b.y)) return false;
  const int kx = int(b.w) / b.data->width(), ky = int(b.h) / b.data->height();
  if (!whole(b.w) || !whole(b.h) || kx < 1 || ky < 1 || kx * b.data->width() != int(b.w) ||
      ky * b.data->height() != int(b.h)) {
    return false;
  }
  const auto it = s.textures.find(b.data);
  if (it == s.textures.end() || !it->second.texture) return false;
  const SDL_Rect src{box.x0, box.y0, box.width(), box.height()};
  const SDL_FRect dst{b.x + float(box.x0 * kx), b.y + float(box.y0 * ky), float(box.width() * kx),
                      float(box.height() * ky)};
  SDL_RenderCopyF(s.renderer, it->second.texture, &src, &dst);
  return true;
}

}  // namespace

void attach(SDL_Renderer* renderer) {
  State& s = state();
  s.renderer = renderer;
  SDL_RendererInfo info{};
  s.softwareRenderer =
      renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void detach() {
  State& s = state();
  for (auto& [data, t] : s.textures) SDL_DestroyTexture(t.texture);
  s.textures.clear();
  s.shownFrame.clear();
  s.renderer = nullptr;
}

void invalidate() {
  state().needsPresent = true;
}

bool invalidated() {
  return state().needsPresent;
}

// Shows the stage, unless the window shows exactly this already: the same bitmaps in the same
// places with the same pixels, and nothing asked for the window to be drawn again. A toy that
// idles at its input line changes its picture only when the cursor blinks.
void present(const Stage& stage, const Placement& placement) {
  State& s = state();
  if (!s.renderer) return;
  std::vector<Shown> frame = frameOfStage(stage, placement);
  const bool same = !s.needsPresent && frame == s.shownFrame && stage.color == s.shownColor;
  bool changed = !same;
  // Every texture is brought up to date, which also takes each surface's changes.
  PixelBox box;
  for (const Shown& b : frame) {
    if (syncTexture(*b.data, textureFor(*b.data), &box)) changed = true;
  }
  if (!changed) return;
  if (!same || !renderPart(frame, box)) render(frame, stage.color);
  SDL_RenderPresent(s.renderer);
  s.shownFrame = std::move(frame);
  s.shownColor = stage.color;
  s.needsPresent = false;
}

std::vector<uint32_t> readPixels(const Stage& stage, const Placement& placement, int& width,
                                 int& height) {
  State& s = state();
  width = height = 0;
  if (!s.renderer) return {};
  render(frameOfStage(stage, placement), stage.color);
  s.needsPresent = true;  // the renderer now holds a frame the window may not show yet
  SDL_GetRendererOutputSize(s.renderer, &width, &height);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           width * 4) != 0) {
    width = height = 0;
    return {};
  }
  return pixels;
}

}  // namespace platform::FramePresenter
