#pragma once

// Starts the library headless for tests, the way the program starts it, under SDL's dummy
// video and audio drivers, with an injected monitor size and a fake clock:
//
//   testsupport::Headless app;              // 1920x1080 monitor, clock at 0, "Main" made
//   app.advance(20);                        // the clock moves on 20 ms and the loop polls once
//   app.runFor(1000);                       // 20 ms at a time, one poll each
//   app.keyDown(65, 'a'); app.keyUp(65);    // KeyboardEvents dispatched on the stage
//   app.pushSdl(event); app.poll();         // SDL events through the real translation
//
// Options choose the monitor and the class registered as "Main" (the application's Main by
// default; a test scene to count steps). The catalogue is the build's "manifest". Errors that
// escape a callback of the loop are caught instead of ending the process and are thrown again
// from the Headless call that ran the loop (the constructor included). Every module the frame
// loop and start-up touch is put back to its start values first, so tests do not depend on
// their order. One Headless at a time.

#include <SDL.h>

#include <exception>
#include <memory>
#include <string>

#include "lanthorn/Load.h"
#include "lanthorn/Scene.h"

namespace testsupport {

struct HeadlessOptions {
  double monitorWidth = 1920;
  double monitorHeight = 1080;
  // Registered as "Main" before start-up; null: the application's Main.
  const lanthorn::SceneClass* mainclass = nullptr;
  // The fake clock's reading at start-up, in milliseconds.
  double clock = 0;
};

class Headless {
 public:
  explicit Headless(HeadlessOptions options = {});
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // The fake clock, in milliseconds (starts at the options' clock, 0 by default).
  double now() const { return now_; }
  void setNow(double ms) { now_ = ms; }

  // One pass of the event loop at the current clock reading.
  void poll();
  // Moves the clock on and polls once.
  void advance(double ms);
  // Polls every `step` ms until `ms` have passed.
  void runFor(double ms, double step = 20);

  // A KeyboardEvent dispatched on the stage, as the loop does; returns the event afterwards
  // (to look at propagationStopped).
  platform::KeyboardEvent keyDown(int keyCode, int charCode = 0, bool altKey = false);
  platform::KeyboardEvent keyUp(int keyCode);
  // Queues an SDL event for the next poll.
  static void pushSdl(SDL_Event event);

  lanthorn::Load& root() { return *root_; }
  platform::Stage& stage();

 private:
  void rethrow();

  double now_ = 0;
  std::unique_ptr<lanthorn::Load> root_;
  std::exception_ptr error_;
};

}  // namespace testsupport
