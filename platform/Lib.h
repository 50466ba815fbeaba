#pragma once

// The application shell of the display framework: the one window with its stage and root
// container, the event loop, the millisecond clock and the uncaught-error path. At start SDL's
// video driver is chosen (VideoDriver.h), then the window's renderer (RendererChoice.h).
//
// The event loop (Lib::create, or Lib::start + Lib::poll for tests) runs everything on the
// main thread, one callback at a time. Each poll of the loop, in order:
//   1. drains SDL's events (SdlEvents.h): key-down and text-input become one "keyDown"
//      KeyboardEvent with keyCode and charCode, key-up becomes "keyUp", mouse buttons, wheel,
//      motion and the pointer leaving the window become the stage's MouseEvents, all of them
//      dispatched on the stage; a change of the window's size in pixels (the screen's mode
//      changed, say) sets the stage's stageWidth and stageHeight and dispatches a "resize"
//      Event on the stage; a close request of the window manager ends the loop unless the close
//      hook refuses it (setCloseHook), and SIGINT or SIGTERM end it in any case;
//   2. polls the repeating timers (each fires at most once a poll, see Timer.h);
//   3. runs the poll hooks (addPollHook), e.g. to deliver sound-completion events that a
//      background thread has queued;
//   4. polls the asset store's live reload (it does nothing unless "-livereload" was given);
//   5. applies a change of the stage's displayState to the window (full screen or a window),
//      with a "resize" Event as above when the window's size changes with it;
//   6. when a timer fired (or the window needs it), shows the stage (FramePresenter.h): every
//      Bitmap on it is uploaded and drawn scaled and placed as its x, y, width and height say,
//      with nearest sampling, over the stage colour; with the stage's scaleMode SHOW_ALL in a
//      window, the stage of the requested size is fitted into the window first (Letterbox.h).
//      Nothing is ever shown from inside a callback.
// An error that escapes any callback takes the uncaught-error path: an "uncaughtError" event
// is dispatched through Lib::current()->loaderInfo; unless a listener calls preventDefault,
// the error's text and a line break go to standard error and the process ends with status 1.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Events.h"

namespace platform {

// Offered for every error that escapes a framework callback.
struct UncaughtErrorEvent : Event {
  explicit UncaughtErrorEvent(std::exception_ptr e) : Event("uncaughtError"), error(e) {}
  std::exception_ptr error;
  bool defaultPrevented = false;
  void preventDefault() { defaultPrevented = true; }
};

// The root's loader info; the uncaught-error path dispatches through uncaughtErrorEvents.
class LoaderInfo {
 public:
  static std::shared_ptr<LoaderInfo> create(std::nullptr_t) {
    return std::make_shared<LoaderInfo>();
  }
  EventDispatcher uncaughtErrorEvents;
};

// The framework's root container: a Sprite on the stage at (0, 0), unscaled.
class MovieClip : public Sprite {
 public:
  // The pointer position in stage pixels, kept up to date by the event loop.
  double mouseX = 0;
  double mouseY = 0;
  std::shared_ptr<LoaderInfo> loaderInfo;
};

// The window flags of Lib::create.
namespace WindowFlags {
inline constexpr int FULLSCREEN = 1;
inline constexpr int BORDERLESS = 2;
inline constexpr int RESIZABLE = 4;
inline constexpr int HARDWARE = 8;
inline constexpr int VSYNC = 16;
inline constexpr int HW_AA = 32;
inline constexpr int HW_AA_HIRES = 64;
inline constexpr int ALLOW_SHADERS = 128;
inline constexpr int REQUIRE_SHADERS = 256;
inline constexpr int DEPTH_BUFFER = 512;
inline constexpr int STENCIL_BUFFER = 1024;
}  // namespace WindowFlags

namespace Lib {

using InitCallback = std::function<void()>;
// Makes the stage in place of the framework's own (null: the framework's own).
using StageClass = std::function<std::unique_ptr<Stage>()>;

// The application identity: the file name names the window class, the rest is kept.
void setPackage(const std::string& company, const std::string& file, const std::string& packageName,
                const std::string& version);

// Opens the window and runs the event loop until the window is closed; returns then. The
// callback is called once, after the stage exists and has the frame rate and colour, from
// inside the loop (so an error in it takes the uncaught-error path). Errors before that
// (no display, no window) are thrown to the caller; a video driver that shows no window
// ("dummy", "offscreen") counts as no display unless SDL_VIDEODRIVER names it. With FULLSCREEN in
// the flags the window covers the monitor (full-screen desktop; where no window manager honours
// that, it is still a borderless window of the desktop's size at 0,0); without it, a window of
// width x height.
void create(InitCallback callback, int width, int height, double frameRate, uint32_t color,
            int flags, const std::string& title, const BitmapDataPtr& icon = nullptr,
            const StageClass& stageClass = nullptr);

// The root container, on the stage (made and added when first asked for).
MovieClip* current();

// Where a stage position (the root's mouseX and mouseY, say) falls in an object's own
// coordinates, through the scales and offsets with which the window shows the object: for a
// Bitmap, in its surface's pixels. False, leaving x and y alone, when the object is not on the
// stage or is shown at no size.
bool stageToLocal(const DisplayObject& object, double stageX, double stageY, double& x, double& y);

// Milliseconds since an arbitrary start, a whole number, as a 32-bit count: it stops at
// 2147483647 (after 24.8 days). Anything that measures time uses milliseconds() instead.
int getTimer();
// The same clock as a real: whole milliseconds since the same start, never stopping or
// wrapping (exact for 285,000 years). The frame loop and the timers run on it.
double milliseconds();

// Opens a web address with the system's browser.
void getURL(const std::string& url);

// Ends the process at once with the status, from anywhere inside the loop.
[[noreturn]] void exit(int status);

// Asked when the window manager asks to close the window (its close keys or menu, or another
// program asking it to): true lets the window close and the loop end, false refuses and the
// program runs on as it is. Without a hook (null, the default) the window closes. A request to
// quit from the system (SIGINT, SIGTERM) is not asked: it always ends the loop. The hook is
// forgotten when the loop ends (shutdown).
void setCloseHook(std::function<bool()> hook);

// A callback run on every poll of the event loop, after the timers (on the main thread).
// Returns an id for removePollHook.
int addPollHook(std::function<void()> hook);
void removePollHook(int id);

// Runs fn; an error escaping it takes the uncaught-error path (the loop guards every callback
// this way).
void guard(const std::function<void()>& fn);
// The uncaught-error path for an error already caught.
void uncaught(std::exception_ptr error);

// The "Error" box for an error before the loop runs: the text goes to standard error and, when
// a display is there, into a message box captioned "Error" with an OK button.
void showErrorBox(const std::string& text);

// ---- The loop in parts, for headless use and tests ---------------------------------------
// start does what create does up to and including the init callback, without running the
// loop; poll runs one pass of the loop and returns false once the window was closed; shutdown
// closes the window and SDL and forgets the stage and root. Under SDL's dummy video driver
// everything works without a display.
void start(InitCallback callback, int width, int height, double frameRate, uint32_t color,
           int flags, const std::string& title, const BitmapDataPtr& icon = nullptr,
           const StageClass& stageClass = nullptr);
bool poll();
void shutdown();
bool running();

// Test hooks: a clock in place of the real one (milliseconds as a real; getTimer and
// milliseconds truncate it), or the real one again with an empty function.
void setClock(std::function<double()> clock);

// The window's pixels as last shown (0xAARRGGBB, row by row), for tests of the display.
std::vector<uint32_t> readWindowPixels(int& width, int& height);

}  // namespace Lib
}  // namespace platform
