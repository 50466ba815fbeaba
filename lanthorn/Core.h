#pragma once

// The library's root display object and its clock. Once on the stage it starts every module in
// a fixed order and then drives a fixed-step loop of TARGETFRAMERATE steps a second from a
// 20 ms timer: each tick adds the time since the previous tick to a backlog capped at six
// periods and runs one step per due period, all but the last as catch-up steps. The clock is
// Lib::milliseconds, which never stops or wraps, so the loop keeps its pace however long the
// program runs.

#include <functional>
#include <memory>

#include "platform/DisplayObject.h"
#include "platform/Events.h"
#include "platform/Timer.h"

namespace lanthorn {

class Core : public platform::Sprite {
 public:
  // Sets the target rate, raises Gfx::initrun and runs init: the object adds itself to the
  // framework's root container, and the whole library start-up (loaded) runs inside that.
  Core();
  ~Core() override;

  // 0.0333; not used by the loop.
  double maxelapsed = 0;
  // The backlog is capped at maxframeskip + 1 periods.
  int maxframeskip = 0;
  // The timer's period in milliseconds.
  int tickrate = 0;
  // Steps per second.
  int TARGETFRAMERATE = 0;
  // Milliseconds due and not yet stepped.
  double _delta = 0;
  // The clock reading in the current tick, read again after each step.
  double _time = 0;
  // The clock reading at the start of the previous tick.
  double _last = 0;
  // The timer that calls ontimer; none until loaded.
  std::unique_ptr<platform::Timer> _timer;
  // Milliseconds per step, and the cap on _delta.
  double _rate = 0;
  double _skip = 0;
  // The clock reading at the last step.
  double _prev = 0;
  // Passes through the step loop in the current tick.
  int _skipedupdate = 0;
  double _updatetime = 0;
  // The clock reading at the rendered step of the current tick.
  double _rendertime = 0;
  // The tick's clock reading, a whole number.
  double _gametime = 0;
  // Start of the current one-second counting window; -1 before the first tick.
  double _framesthissecond_counter = 0;

  virtual void init();
  virtual void addedtostage(platform::Event& event);
  // The library's start-up: seed, keyboard, mouse, graphics, sound, logical screen, font,
  // scenes, timer.
  virtual void loaded();
  // The fixed-step scheduler, on every timer tick.
  virtual void ontimer();
  // One step: mouse, keys, clearing, the scene, the input line and the log.
  virtual void doupdate();

  // Ends the process at once with the status, from anywhere inside the loop.
  [[noreturn]] static void exit(int status);
  // Asked when the window manager asks to close the window: true lets it close and the program
  // end, false refuses. Null (the default) lets it close; SIGINT and SIGTERM are never asked.
  static void setclosehook(std::function<bool()> hook);

 private:
  int addedlistener_ = 0;
};

}  // namespace lanthorn
