/*
 * Turns each SDL event into stage events or a request for the loop. Key events go through one
 * Merger kept for the process, which may hold a key-down until its text or a flush. Pointer events
 * first update the root's stage position through the current placement, then dispatch a MouseEvent
 * with the current modifier keys.
 */
#include "platform/SdlEvents.h"

#include <memory>

#include "platform/Keyboard.h"

namespace platform::SdlEvents {

namespace {

// Never destroyed, as Lib's own state.
Keyboard::Merger& keys() {
  // Released from its unique_ptr and never deleted, so no destructor runs for it at exit.
  static Keyboard::Merger* const merger = std::make_unique<Keyboard::Merger>().release();
  return *merger;
}

void dispatchOnStage(Stage& stage, Event& e) {
  Lib::guard([&] { stage.dispatchEvent(e); });
}

void dispatchKey(Stage& stage, KeyboardEvent& e) {
  dispatchOnStage(stage, e);
  // Alt+Enter switches between full screen and a window unless a listener stopped the event.
  if (e.type == EventType::KEY_DOWN && e.keyCode == 13 && e.altKey && !e.propagationStopped) {
    stage.displayState = stage.displayState == StageDisplayState::NORMAL
                             ? StageDisplayState::FULL_SCREEN_INTERACTIVE
                             : StageDisplayState::NORMAL;
  }
}

Keyboard::Merger::Emit keyEmitter(Stage& stage) {
  return [&stage](KeyboardEvent& e) { dispatchKey(stage, e); };
}

// A mouse event on the stage at the pointer's stage position.
void dispatchMouse(const Target& target, const char* type, int delta = 0) {
  MouseEvent e(type);
  e.stageX = target.root.mouseX;
  e.stageY = target.root.mouseY;
  e.delta = delta;
  // Modifiers come from SDL's current state rather than the event, since SDL's mouse events carry
  // no key modifiers.
  const SDL_Keymod mod = SDL_GetModState();
  e.altKey = (mod & KMOD_ALT) != 0;
  e.ctrlKey = (mod & KMOD_CTRL) != 0;
  e.shiftKey = (mod & KMOD_SHIFT) != 0;
  dispatchOnStage(target.stage, e);
}

// The pointer moved to a window position.
void movePointer(const Target& target, double wx, double wy) {
  const FramePresenter::Placement p = target.placement();
  // The placement maps stage to window as w = s * x + t, so this inverts it: sx 2, tx 100 and wx
  // 300 give mouseX 100.
  target.root.mouseX = (wx - p.tx) / p.sx;
  target.root.mouseY = (wy - p.ty) / p.sy;
}

const char* buttonEvent(Uint8 button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return down ? EventType::MOUSE_DOWN : EventType::MOUSE_UP;
    case SDL_BUTTON_RIGHT:
      return down ? EventType::RIGHT_MOUSE_DOWN : EventType::RIGHT_MOUSE_UP;
    case SDL_BUTTON_MIDDLE:
      return down ? EventType::MIDDLE_MOUSE_DOWN : EventType::MIDDLE_MOUSE_UP;
    // Other buttons give no event, and translate then leaves the pointer where it was.
    default:
      return nullptr;
  }
}

}  // namespace

WindowRequest translate(const SDL_Event& e, const Target& target) {
  switch (e.type) {
    case SDL_QUIT:
      // SIGINT or SIGTERM: a close request of the window manager comes as a window event.
      return WindowRequest::quit;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      keys().feed(e, keyEmitter(target.stage));
      break;
    case SDL_MOUSEMOTION:
      movePointer(target, e.motion.x, e.motion.y);
      dispatchMouse(target, EventType::MOUSE_MOVE);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const char* type = buttonEvent(e.button.button, e.type == SDL_MOUSEBUTTONDOWN)) {
        movePointer(target, e.button.x, e.button.y);
        dispatchMouse(target, type);
      }
      break;
    case SDL_MOUSEWHEEL: {
      // Negated when SDL reports the direction as flipped, so y 3 flipped dispatches delta -3; the
      // position is the one from the last motion or button.
      int delta = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      dispatchMouse(target, EventType::MOUSE_WHEEL, delta);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          // Dispatched at the last known position; mouseX and mouseY stay as they were.
          dispatchMouse(target, EventType::MOUSE_LEAVE);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          return WindowRequest::resized;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          return WindowRequest::redraw;
        case SDL_WINDOWEVENT_CLOSE:
          return WindowRequest::close;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return WindowRequest::none;
}

void flush(Stage& stage) {
  keys().flush(keyEmitter(stage));
}

void reset() {
  // A fresh Merger drops any key-down still waiting for its text without dispatching it.
  keys() = Keyboard::Merger{};
}

}  // namespace platform::SdlEvents
