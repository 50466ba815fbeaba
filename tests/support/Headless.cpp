/*
 * Runs the real library start-up headless, driven by a fake clock that the library reads through
 * setClock. The constructor resets the frame modules, sets the monitor size, registers the "Main"
 * scene and loads the build's manifest. In Lib::start's callback it also hooks uncaught errors and
 * attaches a fresh Load root. The first uncaught error is stored, and every call that runs the
 * loop or dispatches an event rethrows it, so failures surface in the test instead of ending the
 * process.
 */
#include "tests/support/Headless.h"

#include <cstdlib>

#include "app/Main.h"
#include "lanthorn/Scene.h"
#include "platform/Assets.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Lib.h"
#include "tests/support/LibraryState.h"

namespace testsupport {

// The clock lambda reads now_ on every call, so setNow and advance change the time the library
// sees.
Headless::Headless(HeadlessOptions options) : now_(options.clock) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  resetFrameModules();
  platform::Capabilities::setScreenResolution(options.monitorWidth, options.monitorHeight);
  platform::Lib::setClock([this] { return now_; });
  if (options.mainclass) {
    lanthorn::Scene::registerclass(*options.mainclass);
  } else {
    Main::registerclass();
  }
  platform::Assets::initializeFrom(std::string(QUORLEN_BINARY_DIR) + "/manifest");
  platform::Lib::start(
      [this] {
        platform::MovieClip* current = platform::Lib::current();
        current->stage()->align = platform::StageAlign::TOP_LEFT;
        current->stage()->scaleMode = platform::StageScaleMode::NO_SCALE;
        current->loaderInfo = platform::LoaderInfo::create(nullptr);
        // Only the first uncaught error is kept, and later ones are dropped. preventDefault stops
        // the library's default handling, which would end the process.
        current->loaderInfo->uncaughtErrorEvents.addEventListener(
            "uncaughtError", [this](platform::Event& e) {
              auto& error = static_cast<platform::UncaughtErrorEvent&>(e);
              if (!error_) error_ = error.error;
              error.preventDefault();
            });
        // The root is owned here but added to the stage, so the destructor and the failure path
        // below release it before shutting the library down.
        root_ = std::make_unique<lanthorn::Load>();
        current->addChild(root_.get());
      },
      768, 432, 60.0, 0x000000,
      platform::WindowFlags::FULLSCREEN | platform::WindowFlags::RESIZABLE |
          platform::WindowFlags::HARDWARE | platform::WindowFlags::VSYNC |
          platform::WindowFlags::ALLOW_SHADERS,
      "Quorlen");
  // A constructor that throws never runs the destructor, so the same teardown is done here before
  // rethrowing.
  if (error_) {
    root_.reset();
    platform::Lib::shutdown();
    platform::Lib::setClock(nullptr);
    platform::Capabilities::clearScreenResolution();
    rethrow();
  }
}

Headless::~Headless() {
  root_.reset();
  platform::Lib::shutdown();
  platform::Lib::setClock(nullptr);
  platform::Capabilities::clearScreenResolution();
  // A test may have registered its own scene as "Main". Registering the application's Main again
  // leaves later tests with the default.
  Main::registerclass();
}

void Headless::rethrow() {
  if (!error_) return;
  // error_ is cleared before the error is thrown, so the same error is not raised twice.
  std::exception_ptr e = error_;
  error_ = nullptr;
  std::rethrow_exception(e);
}

void Headless::poll() {
  platform::Lib::poll();
  rethrow();
}

void Headless::advance(double ms) {
  now_ += ms;
  poll();
}

void Headless::runFor(double ms, double step) {
  // Only whole steps are taken. For example, runFor(50, 20) advances at 20 and 40 and then stops,
  // because 60 is past 50, so the clock ends 10 ms short.
  const double end = now_ + ms;
  while (now_ + step <= end) advance(step);
}

platform::KeyboardEvent Headless::keyDown(int keyCode, int charCode, bool altKey) {
  platform::KeyboardEvent e(platform::EventType::KEY_DOWN);
  e.keyCode = keyCode;
  e.charCode = charCode;
  e.altKey = altKey;
  // The event is dispatched under Lib::guard as the loop would dispatch it, and any error a
  // listener caused is then raised by rethrow.
  platform::Lib::guard([&] { stage().dispatchEvent(e); });
  rethrow();
  return e;
}

platform::KeyboardEvent Headless::keyUp(int keyCode) {
  platform::KeyboardEvent e(platform::EventType::KEY_UP);
  e.keyCode = keyCode;
  platform::Lib::guard([&] { stage().dispatchEvent(e); });
  rethrow();
  return e;
}

void Headless::pushSdl(SDL_Event event) {
  SDL_PushEvent(&event);
}

platform::Stage& Headless::stage() {
  return *platform::Lib::current()->stage();
}

}  // namespace testsupport
