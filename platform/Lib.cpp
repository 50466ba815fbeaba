#include "platform/Lib.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/Assets.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Keyboard.h"
#include "platform/RendererChoice.h"
#include "platform/Sys.h"
#include "platform/Timer.h"

namespace platform::Lib {

namespace {

// Where a Bitmap lands in the window: scale and translation, composed down the display list.
struct Placement {
  double sx = 1, sy = 1, tx = 0, ty = 0;
};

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
  std::string company, file, packageName, version;

  std::unique_ptr<Stage> stage;
  std::unique_ptr<MovieClip> root;

  bool sdlStarted = false;
  bool running = false;
  bool needsPresent = false;
  bool softwareRenderer = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::map<const BitmapData*, Texture> textures;
  // What the window shows now: a frame that would show the same is not presented again.
  std::vector<Shown> shownFrame;
  uint32_t shownColor = 0;
  int requestedWidth = 768;
  int requestedHeight = 432;
  int flags = 0;
  std::string appliedDisplayState;

  std::function<double()> clock;
  std::function<bool()> closeHook;
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextHookId = 1;
  Keyboard::Merger keys;
};

// Never destroyed: objects that outlive main, such as the scenes the scene module keeps until
// the process ends, may still clear what they set here from their destructors.
State& state() {
  static State* const s = std::make_unique<State>().release();
  return *s;
}

double realClock() {
  static const auto origin = std::chrono::steady_clock::now();
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - origin;
  return std::floor(elapsed.count());
}

double clockNow() {
  State& s = state();
  return s.clock ? s.clock() : realClock();
}

Stage& theStage() {
  State& s = state();
  if (!s.stage) s.stage = std::make_unique<Stage>();
  return *s.stage;
}

bool dummyDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen");
}

// Whether the video driver SDL started shows no window at all: SDL falls back to one of these
// when no display can be reached, and the program would then run unseen for ever.
bool windowlessDriver(const std::string& driver) {
  return SDL_strcasecmp(driver.c_str(), "dummy") == 0 ||
         SDL_strcasecmp(driver.c_str(), "offscreen") == 0 ||
         SDL_strcasecmp(driver.c_str(), "evdev") == 0;
}

// Whether the driver was asked for by name (SDL_VIDEODRIVER, one name or a list), as the
// headless tests do, rather than fallen back to.
bool driverAskedFor(const std::string& driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  const std::string list = asked;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    if (SDL_strcasecmp(list.substr(begin, end - begin).c_str(), driver.c_str()) == 0) return true;
    begin = end + 1;
  }
  return false;
}

// Whether a Wayland compositor could be reached at all: the Wayland library finds one through a
// socket it is handed, a socket path given whole, or a name in XDG_RUNTIME_DIR.
bool waylandReachable() {
  if (SDL_getenv("WAYLAND_SOCKET")) return true;
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  if (display && display[0] == '/') return true;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/';
}

// Every video driver SDL has, in its own order, but one, as a list for SDL_HINT_VIDEODRIVER.
std::string videoDriversBut(const std::string& left) {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || SDL_strcasecmp(name, left.c_str()) == 0) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// Whether the machine has a graphics device that an accelerated renderer can use. Without one
// an OpenGL renderer runs in software (llvmpipe, under Xvfb for instance) and costs far more than
// SDL's own software renderer: half a second to start and several milliseconds a frame.
bool graphicsDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

// The stage's own placement in the window: unscaled at the top left, or with SHOW_ALL the
// requested size fitted into the window and centred.
Placement stagePlacement() {
  State& s = state();
  Placement p;
  Stage& stage = theStage();
  if (stage.scaleMode == StageScaleMode::SHOW_ALL && s.window &&
      stage.displayState == StageDisplayState::NORMAL) {
    const double k = std::min(double(stage.stageWidth) / s.requestedWidth,
                              double(stage.stageHeight) / s.requestedHeight);
    if (k > 0) {
      p.sx = p.sy = k;
      p.tx = (stage.stageWidth - s.requestedWidth * k) * 0.5;
      p.ty = (stage.stageHeight - s.requestedHeight * k) * 0.5;
    }
  }
  return p;
}

void updateStageSize() {
  State& s = state();
  if (!s.renderer) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  theStage().stageWidth = w;
  theStage().stageHeight = h;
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

std::vector<Shown> frameOfStage() {
  std::vector<Shown> frame;
  collect(theStage(), stagePlacement(), frame);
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
void render(const std::vector<Shown>& frame) {
  State& s = state();
  Stage& stage = theStage();
  for (auto& [data, t] : s.textures) t.used = false;
  SDL_SetRenderDrawColor(s.renderer, (stage.color >> 16) & 0xFF, (stage.color >> 8) & 0xFF,
                         stage.color & 0xFF, 0xFF);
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

// Shows the stage, unless the window shows exactly this already: the same bitmaps in the same
// places with the same pixels, and nothing asked for the window to be drawn again. A toy that
// idles at its input line changes its picture only when the cursor blinks.
void present() {
  State& s = state();
  if (!s.renderer) return;
  std::vector<Shown> frame = frameOfStage();
  const bool same = !s.needsPresent && frame == s.shownFrame && theStage().color == s.shownColor;
  bool changed = !same;
  // Every texture is brought up to date, which also takes each surface's changes.
  PixelBox box;
  for (const Shown& b : frame) {
    if (syncTexture(*b.data, textureFor(*b.data), &box)) changed = true;
  }
  if (!changed) return;
  if (!same || !renderPart(frame, box)) render(frame);
  SDL_RenderPresent(s.renderer);
  s.shownFrame = std::move(frame);
  s.shownColor = theStage().color;
  s.needsPresent = false;
}

void applyDisplayState() {
  State& s = state();
  if (!s.window) return;
  const std::string& wanted = theStage().displayState;
  if (wanted == s.appliedDisplayState) return;
  s.appliedDisplayState = wanted;
  if (wanted == StageDisplayState::NORMAL) {
    SDL_SetWindowFullscreen(s.window, 0);
    SDL_SetWindowBordered(s.window, SDL_TRUE);
    SDL_SetWindowSize(s.window, s.requestedWidth, s.requestedHeight);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    const int w = int(Capabilities::screenResolutionX());
    const int h = int(Capabilities::screenResolutionY());
    SDL_SetWindowBordered(s.window, SDL_FALSE);
    SDL_SetWindowPosition(s.window, 0, 0);
    SDL_SetWindowSize(s.window, w, h);
    if (!dummyDriver() && Capabilities::monitorUsable()) {
      SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  updateStageSize();
  s.needsPresent = true;
}

void windowToStage(double wx, double wy, double& sx, double& sy) {
  const Placement p = stagePlacement();
  sx = (wx - p.tx) / p.sx;
  sy = (wy - p.ty) / p.sy;
}

void dispatchOnStage(Event& e) {
  guard([&] { theStage().dispatchEvent(e); });
}

void dispatchKey(KeyboardEvent& e) {
  dispatchOnStage(e);
  // Alt+Enter switches between full screen and a window unless a listener stopped the event.
  if (e.type == EventType::KEY_DOWN && e.keyCode == 13 && e.altKey && !e.propagationStopped) {
    Stage& stage = theStage();
    stage.displayState = stage.displayState == StageDisplayState::NORMAL
                             ? StageDisplayState::FULL_SCREEN_INTERACTIVE
                             : StageDisplayState::NORMAL;
  }
}

// A mouse event on the stage at the pointer's stage position.
void dispatchMouse(const char* type, int delta = 0) {
  MovieClip* root = current();
  MouseEvent e(type);
  e.stageX = root->mouseX;
  e.stageY = root->mouseY;
  e.delta = delta;
  const SDL_Keymod mod = SDL_GetModState();
  e.altKey = (mod & KMOD_ALT) != 0;
  e.ctrlKey = (mod & KMOD_CTRL) != 0;
  e.shiftKey = (mod & KMOD_SHIFT) != 0;
  dispatchOnStage(e);
}

// The pointer moved to a window position.
void movePointer(double wx, double wy) {
  MovieClip* root = current();
  windowToStage(wx, wy, root->mouseX, root->mouseY);
}

const char* buttonEvent(Uint8 button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return down ? EventType::MOUSE_DOWN : EventType::MOUSE_UP;
    case SDL_BUTTON_RIGHT:
      return down ? EventType::RIGHT_MOUSE_DOWN : EventType::RIGHT_MOUSE_UP;
    case SDL_BUTTON_MIDDLE:
      return down ? EventType::MIDDLE_MOUSE_DOWN : EventType::MIDDLE_MOUSE_UP;
    default:
      return nullptr;
  }
}

// Whether a close request of the window manager may close the window.
bool closeAllowed() {
  State& s = state();
  if (!s.closeHook) return true;
  bool allowed = true;
  guard([&] { allowed = s.closeHook(); });
  return allowed;
}

void handleEvent(const SDL_Event& e) {
  State& s = state();
  switch (e.type) {
    case SDL_QUIT:
      // SIGINT or SIGTERM: a close request of the window manager comes as a window event.
      s.running = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      s.keys.feed(e, dispatchKey);
      break;
    case SDL_MOUSEMOTION:
      s.keys.flush(dispatchKey);
      movePointer(e.motion.x, e.motion.y);
      dispatchMouse(EventType::MOUSE_MOVE);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      s.keys.flush(dispatchKey);
      if (const char* type = buttonEvent(e.button.button, e.type == SDL_MOUSEBUTTONDOWN)) {
        movePointer(e.button.x, e.button.y);
        dispatchMouse(type);
      }
      break;
    case SDL_MOUSEWHEEL: {
      s.keys.flush(dispatchKey);
      int delta = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      dispatchMouse(EventType::MOUSE_WHEEL, delta);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          dispatchMouse(EventType::MOUSE_LEAVE);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          updateStageSize();
          s.needsPresent = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          s.needsPresent = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (closeAllowed()) s.running = false;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// Opens the window of the request: made hidden and shown once it is full screen, so that the
// window manager maps it in its final state and the start does not wait for it to switch a
// window already on the screen. False, with SDL's error set, when there is no window.
bool openWindow(const std::string& title, const BitmapDataPtr& icon, bool fullscreen) {
  State& s = state();
  Uint32 windowFlags = SDL_WINDOW_HIDDEN;
  if (s.flags & WindowFlags::RESIZABLE) windowFlags |= SDL_WINDOW_RESIZABLE;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = s.requestedWidth, h = s.requestedHeight;
  if (fullscreen) {
    // A borderless window over the whole desktop; full screen on top where the window
    // manager honours it.
    windowFlags |= SDL_WINDOW_BORDERLESS;
    x = y = 0;
    w = int(Capabilities::screenResolutionX());
    h = int(Capabilities::screenResolutionY());
  } else if (s.flags & WindowFlags::BORDERLESS) {
    windowFlags |= SDL_WINDOW_BORDERLESS;
  }
  s.window = SDL_CreateWindow(title.c_str(), x, y, w, h, windowFlags);
  if (!s.window) return false;
  if (icon && !icon->disposed()) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels(), icon->width(), icon->height(), 32,
                                           icon->width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      SDL_SetWindowIcon(s.window, surface);
      SDL_FreeSurface(surface);
    }
  }
  if (fullscreen && !dummyDriver())
    SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(s.window);
  return true;
}

}  // namespace

void setPackage(const std::string& company, const std::string& file, const std::string& packageName,
                const std::string& version) {
  State& s = state();
  s.company = company;
  s.file = file;
  s.packageName = packageName;
  s.version = version;
}

MovieClip* current() {
  State& s = state();
  if (!s.root) {
    s.root = std::make_unique<MovieClip>();
    theStage().addChild(s.root.get());
  }
  return s.root.get();
}

double milliseconds() {
  const double t = clockNow();
  return t >= 0 ? std::trunc(t) : 0;
}

int getTimer() {
  const double t = milliseconds();
  return t >= 2147483647.0 ? 2147483647 : int(t);
}

void exit(int status) {
  Sys::exit(status);
}

void setCloseHook(std::function<bool()> hook) {
  state().closeHook = std::move(hook);
}

int addPollHook(std::function<void()> hook) {
  State& s = state();
  const int id = s.nextHookId++;
  s.hooks.emplace_back(id, std::move(hook));
  return id;
}

void removePollHook(int id) {
  std::erase_if(state().hooks, [id](const auto& h) { return h.first == id; });
}

void guard(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    uncaught(std::current_exception());
  }
}

void uncaught(std::exception_ptr error) {
  UncaughtErrorEvent event(error);
  State& s = state();
  if (s.root && s.root->loaderInfo) {
    try {
      s.root->loaderInfo->uncaughtErrorEvents.dispatchEvent(event);
    } catch (...) {
      // A failing handler leaves the error unhandled.
    }
  }
  if (event.defaultPrevented) return;
  std::string text;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  // No call stack is recorded for these errors: the text is followed by a line break alone.
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  Sys::exit(1);
}

void showErrorBox(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr);
}

void start(InitCallback callback, int width, int height, double frameRate, uint32_t color,
           int flags, const std::string& title, const BitmapDataPtr& icon,
           const StageClass& stageClass) {
  State& s = state();
  if (s.running) throw Error("The window is already open");
  if (!s.file.empty()) SDL_SetHint(SDL_HINT_APP_NAME, s.file.c_str());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Closing the window must not turn into a quit event: the close hook decides on it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Left to choose its video driver, SDL asks each it has in turn. Wayland's library, asked
  // where it has nowhere to look, writes its own error line ahead of the program's.
  const bool skipWayland = !SDL_GetHint(SDL_HINT_VIDEODRIVER) && !waylandReachable();
  if (skipWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversBut("wayland").c_str());
  const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  if (skipWayland) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) throw Error(std::string("Cannot start the display: ") + SDL_GetError());
  s.sdlStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string videoDriver = driver ? driver : "";
  if (windowlessDriver(videoDriver) && !driverAskedFor(videoDriver)) {
    shutdown();
    const std::string why = "no display to open the window on (SDL fell back to its \"" +
                            videoDriver + "\" video driver, which shows no window)";
    throw Error("Cannot start the display: " + why);
  }
  s.requestedWidth = width > 0 ? width : 768;
  s.requestedHeight = height > 0 ? height : 432;
  s.flags = flags;
  Capabilities::setFallbackSize(s.requestedWidth, s.requestedHeight);

  const bool fullscreen = (flags & WindowFlags::FULLSCREEN) != 0 && Capabilities::monitorUsable();
  if (!openWindow(title, icon, fullscreen)) {
    std::string why = SDL_GetError();
    shutdown();
    throw Error("Cannot open the window: " + why);
  }

  Uint32 rendererFlags = (flags & WindowFlags::HARDWARE) ? SDL_RENDERER_ACCELERATED : 0;
  if (flags & WindowFlags::VSYNC) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  // Without a device to accelerate with, SDL's own software renderer; there is nothing to wait
  // for a vertical blank on either.
  const bool softwareOnly = !graphicsDevice() && !dummyDriver();
  RendererChoice::Steps steps;
  steps.create = [&s](Uint32 tryFlags) { return SDL_CreateRenderer(s.window, -1, tryFlags); };
  steps.restartVideo = [&] {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    // The same driver again: SDL_VideoInit ends the running video first.
    return SDL_VideoInit(videoDriver.c_str()) == 0 && openWindow(title, icon, fullscreen);
  };
  s.renderer = RendererChoice::create(rendererFlags, softwareOnly, steps);
  SDL_RendererInfo info{};
  s.softwareRenderer = s.renderer && SDL_GetRendererInfo(s.renderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    std::string why = SDL_GetError();
    shutdown();
    throw Error("Cannot draw into the window: " + why);
  }

  s.root.reset();
  s.stage = stageClass ? stageClass() : std::make_unique<Stage>();
  if (!s.stage) s.stage = std::make_unique<Stage>();
  s.stage->frameRate = frameRate;
  s.stage->color = color;
  s.stage->displayState =
      fullscreen ? StageDisplayState::FULL_SCREEN_INTERACTIVE : StageDisplayState::NORMAL;
  s.appliedDisplayState = s.stage->displayState;
  updateStageSize();
  s.keys = Keyboard::Merger{};
  s.running = true;
  s.needsPresent = true;
  current();
  // The empty stage in its colour is shown at once, while the application starts.
  present();
  guard(callback);
  Timer::loopIdle(clockNow());
}

bool poll() {
  State& s = state();
  if (!s.running) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handleEvent(e);
    if (!s.running) return false;
  }
  s.keys.flush(dispatchKey);
  const double now = clockNow();
  int fired = 0;
  guard([&] { fired = Timer::pollAll(now); });
  // Hooks may add or remove hooks: run a copy.
  const auto hooks = s.hooks;
  for (const auto& hook : hooks) guard(hook.second);
  guard([&] { Assets::poll(now); });
  applyDisplayState();
  if (fired > 0 || s.needsPresent) present();
  Timer::loopIdle(clockNow());
  return s.running;
}

bool running() {
  return state().running;
}

void shutdown() {
  State& s = state();
  for (auto& [data, t] : s.textures) SDL_DestroyTexture(t.texture);
  s.textures.clear();
  s.shownFrame.clear();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  if (s.sdlStarted) SDL_Quit();
  s.sdlStarted = false;
  s.running = false;
  s.hooks.clear();
  s.closeHook = nullptr;
  s.root.reset();
  s.stage.reset();
  // No loop runs: a timer's ticks wait for no loop to go idle.
  Timer::loopIdle(-std::numeric_limits<double>::infinity());
}

void create(InitCallback callback, int width, int height, double frameRate, uint32_t color,
            int flags, const std::string& title, const BitmapDataPtr& icon,
            const StageClass& stageClass) {
  start(std::move(callback), width, height, frameRate, color, flags, title, icon, stageClass);
  while (poll()) {
    // Sleep until the next timer is due or an event comes. Nothing else needs the loop sooner:
    // the sounds' ends come as events, and the other poll hooks (children to reap, a catalogue
    // to look at again) can wait for the next timer, or 100 ms while no timer runs.
    const double wait = std::clamp(Timer::nextDue() - clockNow(), 0.0, 100.0);
    SDL_WaitEventTimeout(nullptr, int(std::ceil(wait)));
  }
  shutdown();
}

void setClock(std::function<double()> clock) {
  state().clock = std::move(clock);
}

std::vector<uint32_t> readWindowPixels(int& width, int& height) {
  State& s = state();
  width = height = 0;
  if (!s.renderer) return {};
  render(frameOfStage());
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

bool stageToLocal(const DisplayObject& object, double stageX, double stageY, double& x, double& y) {
  // The object's placement on the stage, composed down the display list as the frame composes
  // it for the window.
  std::vector<const DisplayObject*> chain;
  const DisplayObject* at = &object;
  for (; at && !dynamic_cast<const Stage*>(at); at = at->parent()) chain.push_back(at);
  if (!at) return false;  // not on the stage
  Placement p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const DisplayObject& child = **it;
    p = {p.sx * child.scaleX, p.sy * child.scaleY, p.tx + child.x * p.sx, p.ty + child.y * p.sy};
  }
  if (p.sx == 0 || p.sy == 0) return false;
  x = (stageX - p.tx) / p.sx;
  y = (stageY - p.ty) / p.sy;
  return true;
}

}  // namespace platform::Lib
