#pragma once

// SDL's events as the stage's. Key-down and text-input become one "keyDown" KeyboardEvent with
// keyCode and charCode, key-up becomes "keyUp" (Keyboard::Merger pairs them); mouse buttons,
// wheel, motion and the pointer leaving the window become MouseEvents at the pointer's stage
// position, which the root container's mouseX and mouseY keep; every one is dispatched on the
// stage through Lib::guard. Mouse events are dispatched at once: they may pass key events that
// still wait for a key-down's text, since the key states and the mouse's are kept apart, and
// ending that wait would let an input method's late texts come out of order. A key-down of Enter
// with Alt that no listener stopped switches the stage's displayState between full screen and a
// window. What concerns the window itself (quit, close, size, drawing again) goes back to the loop,
// which decides on it.

#include <SDL.h>

#include <functional>

#include "platform/FramePresenter.h"
#include "platform/Lib.h"

namespace platform::SdlEvents {

// What the events act on: the loop's stage and root container, and where the stage lands in
// the window at the moment the pointer moves.
struct Target {
  Stage& stage;
  MovieClip& root;
  std::function<FramePresenter::Placement()> placement;
};

// What an event asks of the loop.
enum class WindowRequest {
  none,
  quit,     // SIGINT or SIGTERM (SDL's quit event)
  close,    // the window manager asks to close the window
  resized,  // the window's size changed
  redraw,   // the window was shown or uncovered
};

// Translates one SDL event. A key-down may wait for its text until a later key event or flush.
WindowRequest translate(const SDL_Event& event, const Target& target);

// Dispatches what waits for its text: when SDL's queue is drained.
void flush(Stage& stage);

// Forgets what waits, for a new start of the loop.
void reset();

}  // namespace platform::SdlEvents
