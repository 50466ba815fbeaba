#include "platform/Lib.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Assets.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/FramePresenter.h"
#include "platform/Letterbox.h"
#include "platform/QuietStderr.h"
#include "platform/RendererChoice.h"
#include "platform/SdlEvents.h"
#include "platform/Sound.h"
#include "platform/Sys.h"
#include "platform/Timer.h"
#include "platform/VideoDriver.h"

namespace platform::Lib {

namespace {

// How long the end of the loop waits for a try to open the audio device, in milliseconds.
constexpr int kMostSoundWaitMs = 1000;

struct State {
  std::string company, file, packageName, version;

  std::unique_ptr<Stage> stage;
  std::unique_ptr<MovieClip> root;

  bool sdlStarted = false;
  bool running = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  int requestedWidth = 768;
  int requestedHeight = 432;
  int flags = 0;
  std::string appliedDisplayState;

  std::function<double()> clock;
  std::function<bool()> closeHook;
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextHookId = 1;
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

// The stage's own placement in the window: unscaled at the top left, or with SHOW_ALL the
// requested size fitted into the window and centred.
FramePresenter::Placement stagePlacement() {
  State& s = state();
  FramePresenter::Placement p;
  Stage& stage = theStage();
  if (stage.scaleMode == StageScaleMode::SHOW_ALL && s.window &&
      stage.displayState == StageDisplayState::NORMAL) {
    if (const auto fit = Letterbox::fit(s.requestedWidth, s.requestedHeight, stage.stageWidth,
                                        stage.stageHeight)) {
      p.sx = p.sy = fit->scale;
      p.tx = fit->x;
      p.ty = fit->y;
    }
  }
  return p;
}

// Takes the stage's size from the window's pixels; a change is announced with a "resize" event
// on the stage, so that what places itself in the window can place itself again.
void updateStageSize() {
  State& s = state();
  if (!s.renderer) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  Stage& stage = theStage();
  if (w == stage.stageWidth && h == stage.stageHeight) return;
  stage.stageWidth = w;
  stage.stageHeight = h;
  Event resized(EventType::RESIZE);
  guard([&] { stage.dispatchEvent(resized); });
}

// Shows the stage as it lands in the window now.
void present() {
  FramePresenter::present(theStage(), stagePlacement());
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
    if (!VideoDriver::headless() && Capabilities::monitorUsable()) {
      SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  updateStageSize();
  FramePresenter::invalidate();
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
  const SdlEvents::Target target{theStage(), *current(), stagePlacement};
  switch (SdlEvents::translate(e, target)) {
    case SdlEvents::WindowRequest::quit:
      s.running = false;
      break;
    case SdlEvents::WindowRequest::close:
      if (closeAllowed()) s.running = false;
      break;
    case SdlEvents::WindowRequest::resized:
      updateStageSize();
      FramePresenter::invalidate();
      break;
    case SdlEvents::WindowRequest::redraw:
      FramePresenter::invalidate();
      break;
    case SdlEvents::WindowRequest::none:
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
  if (fullscreen && !VideoDriver::headless())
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
  const QuietStderr quiet;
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
  const int started = VideoDriver::start(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  if (started != 0) throw Error(std::string("Cannot start the display: ") + SDL_GetError());
  s.sdlStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string videoDriver = driver ? driver : "";
  if (VideoDriver::windowless(videoDriver) && !VideoDriver::askedFor(videoDriver)) {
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
  const bool softwareOnly = !VideoDriver::graphicsDevice() && !VideoDriver::headless();
  RendererChoice::Steps steps;
  steps.create = [&s](Uint32 tryFlags) { return SDL_CreateRenderer(s.window, -1, tryFlags); };
  steps.restartVideo = [&] {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    // The same driver again: SDL_VideoInit ends the running video first.
    return SDL_VideoInit(videoDriver.c_str()) == 0 && openWindow(title, icon, fullscreen);
  };
  s.renderer = RendererChoice::create(rendererFlags, softwareOnly, steps);
  if (!s.renderer) {
    std::string why = SDL_GetError();
    shutdown();
    throw Error("Cannot draw into the window: " + why);
  }
  FramePresenter::attach(s.renderer);

  s.root.reset();
  s.stage = stageClass ? stageClass() : std::make_unique<Stage>();
  if (!s.stage) s.stage = std::make_unique<Stage>();
  s.stage->frameRate = frameRate;
  s.stage->color = color;
  s.stage->displayState =
      fullscreen ? StageDisplayState::FULL_SCREEN_INTERACTIVE : StageDisplayState::NORMAL;
  s.appliedDisplayState = s.stage->displayState;
  updateStageSize();
  SdlEvents::reset();
  s.running = true;
  FramePresenter::invalidate();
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
  SdlEvents::flush(theStage());
  const double now = clockNow();
  int fired = 0;
  guard([&] { fired = Timer::pollAll(now); });
  // Hooks may add or remove hooks: run a copy.
  const auto hooks = s.hooks;
  for (const auto& hook : hooks) guard(hook.second);
  guard([&] { Assets::poll(now); });
  applyDisplayState();
  if (fired > 0 || FramePresenter::invalidated()) present();
  Timer::loopIdle(clockNow());
  return s.running;
}

bool running() {
  return state().running;
}

void shutdown() {
  State& s = state();
  FramePresenter::detach();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  // SDL is not stopped under a thread that is still opening the audio device: SDL's audio would
  // go from under it. A sound server that does not answer holds the end for a second at most;
  // SDL is then left running for the process's end.
  if (s.sdlStarted && SoundSystem::settleBeforeQuit(kMostSoundWaitMs)) SDL_Quit();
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
  return FramePresenter::readPixels(theStage(), stagePlacement(), width, height);
}

bool stageToLocal(const DisplayObject& object, double stageX, double stageY, double& x, double& y) {
  // The object's placement on the stage, composed down the display list as the frame composes
  // it for the window.
  std::vector<const DisplayObject*> chain;
  const DisplayObject* at = &object;
  for (; at && !dynamic_cast<const Stage*>(at); at = at->parent()) chain.push_back(at);
  if (!at) return false;  // not on the stage
  FramePresenter::Placement p;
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
