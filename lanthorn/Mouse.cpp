/*
 * Pointer events from the stage drive button states for the left, middle and right buttons, as -1
 * just released, 0 up, 1 held or 2 just pressed. The listeners call press and release as events
 * arrive, and update, once a step, moves each state on with advance. A left press with Control
 * held goes to the right state instead, and a fresh left press opens a waiting web address once.
 * Leaving the stage puts every button back to up.
 */
#include "lanthorn/Mouse.h"

#include <array>
#include <utility>

#include "lanthorn/Input.h"
#include "lanthorn/Key.h"
#include "platform/Lib.h"
#include "platform/Mouse.h"
#include "platform/UrlOpener.h"

namespace lanthorn::Mouse {

namespace {

using Handler = void (*)(platform::Event&);

constexpr std::array<std::pair<const char*, Handler>, 9> kListeners{{
    {platform::EventType::RIGHT_MOUSE_DOWN, &handleRightMouseDown},
    {platform::EventType::RIGHT_MOUSE_UP, &handleRightMouseUp},
    {platform::EventType::MOUSE_DOWN, &handleMouseDown},
    {platform::EventType::MOUSE_UP, &handleMouseUp},
    {platform::EventType::MIDDLE_MOUSE_DOWN, &handleMiddleMouseDown},
    {platform::EventType::MIDDLE_MOUSE_UP, &handleMiddleMouseUp},
    {platform::EventType::MOUSE_WHEEL, &mousewheelHandler},
    {platform::EventType::MOUSE_MOVE, &mouseOver},
    {platform::EventType::MOUSE_LEAVE, &mouseLeave},
}};

// The ids init got for its listeners, in kListeners order, and the stage they are on.
platform::Stage* listenedStage = nullptr;
std::array<int, kListeners.size()> listenerIds{};

// Down: 2 when it was up or just released, else 1.
void press(int& state) {
  state = state <= 0 ? 2 : 1;
}
// Up: -1 when it was held or just pressed, else 0.
void release(int& state) {
  state = state > 0 ? -1 : 0;
}

// A just pressed or just released state lasts exactly one step. A press event sets current to 2;
// the next update sees last 0, keeps 2 and stores it; the update after sees 2 twice and turns it
// into 1. A release works the same way from -1 to 0.
void advance(int& current, int& last) {
  if (last == -1 && current == -1) current = 0;
  if (last == 2 && current == 2) current = 1;
  last = current;
}

}  // namespace

void init(platform::Stage* stage) {
  for (std::size_t i = 0; i < kListeners.size(); i++) {
    listenerIds[i] = stage->addEventListener(kListeners[i].first, kListeners[i].second);
  }
  listenedStage = stage;
  // The browsers that web addresses open are collected as they end.
  platform::UrlOpener::attachToEventLoop();
  x = 0;
  y = 0;
  _current = _last = 0;
  _middlecurrent = _middlelast = 0;
  _rightcurrent = _rightlast = 0;
}

void unload(platform::Stage* stage) {
  // A stage other than the one init listened on is left alone, and so are its listeners.
  if (stage != listenedStage) return;
  for (std::size_t i = 0; i < kListeners.size(); i++) {
    stage->removeEventListener(kListeners[i].first, listenerIds[i]);
  }
  listenedStage = nullptr;
}

void update(int newx, int newy) {
  x = newx;
  y = newy;
  advance(_current, _last);
  advance(_rightcurrent, _rightlast);
  advance(_middlecurrent, _middlelast);
}

void reset() {
  _current = _last = 0;
  _middlecurrent = _middlelast = 0;
  _rightcurrent = _rightlast = 0;
}

void show() {
  platform::Mouse::show();
}
void hide() {
  platform::Mouse::hide();
}

void visitsite(const std::string& url) {
  gotosite = url;
}

bool leftclick() {
  return _current == 2;
}
bool leftheld() {
  return _current > 0;
}
bool leftreleased() {
  return _current == -1;
}
bool middleclick() {
  return _middlecurrent == 2;
}
bool middleheld() {
  return _middlecurrent > 0;
}
bool middlereleased() {
  return _middlecurrent == -1;
}
bool rightclick() {
  return _rightcurrent == 2;
}
bool rightheld() {
  return _rightcurrent > 0;
}
bool rightreleased() {
  return _rightcurrent == -1;
}

void handleRightMouseDown(platform::Event&) {
  press(_rightcurrent);
}
void handleRightMouseUp(platform::Event&) {
  release(_rightcurrent);
}

void handleMouseDown(platform::Event&) {
  // The right state takes this press, so the left state does not change and gotosite stays
  // waiting.
  if (Input::pressed(Key::CONTROL)) {
    press(_rightcurrent);
    return;
  }
  press(_current);
  // Only a fresh press (state 2) opens the address, not a second down while the button is held.
  if (_current == 2 && !gotosite.empty()) {
    const std::string url = std::move(gotosite);
    // Clearing after the move makes gotosite certainly empty, so the address opens once.
    gotosite.clear();
    platform::Lib::getURL(url);
  }
}

void handleMouseUp(platform::Event&) {
  release(_current);
  // The right state is released here too, because a Control press arrives as a left press and ends
  // with a left up.
  release(_rightcurrent);
}

void handleMiddleMouseDown(platform::Event&) {
  press(_middlecurrent);
}
void handleMiddleMouseUp(platform::Event&) {
  release(_middlecurrent);
}

void mousewheelHandler(platform::Event& event) {
  // Only an event that is a MouseEvent carries a delta; any other event leaves mousewheel as it
  // was.
  if (auto* mouse = dynamic_cast<platform::MouseEvent*>(&event)) mousewheel = mouse->delta;
}

void mouseOver(platform::Event&) {
  mouseoffstage = false;
}

void mouseLeave(platform::Event&) {
  mouseoffstage = true;
  // Any button that was down when the pointer left reads as up from then on.
  reset();
  isdragging = false;
}

}  // namespace lanthorn::Mouse
