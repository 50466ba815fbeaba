#pragma once

// The pointer for the library's users: its position in logical screen pixels, a four-valued
// state for each button advanced once per step, the wheel movement of the step, whether the
// pointer has left the stage, and a web address that opens on the next fresh left press.
//
// Button states: -1 just released, 0 up, 1 held, 2 just pressed. A left press with Control held
// counts as a right press.

#include <string>

#include "platform/DisplayObject.h"
#include "platform/Events.h"

namespace lanthorn::Mouse {

inline int x = 0;
inline int y = 0;
// The delta of the last wheel event; the frame loop sets it back to 0 at the end of each step.
inline int mousewheel = 0;
inline bool mouseoffstage = false;
// Cleared when the pointer leaves the stage; nothing sets it.
inline bool isdragging = false;
inline int _current = 0;
inline int _last = 0;
inline int _middlecurrent = 0;
inline int _middlelast = 0;
inline int _rightcurrent = 0;
inline int _rightlast = 0;
// The web address waiting to be opened; empty for none.
inline std::string gotosite;

// Adds the nine stage listeners and sets the position and the button states to 0.
void init(platform::Stage* stage);
// Removes the nine listeners; the state stays.
void unload(platform::Stage* stage);
// Stores the position and advances the three button states; once per step, before the scene.
void update(int x, int y);
// Sets the six button states to 0.
void reset();
void show();
void hide();
// Opens url on the next fresh left press without Control.
void visitsite(const std::string& url);

bool leftclick();
bool leftheld();
bool leftreleased();
bool middleclick();
bool middleheld();
bool middlereleased();
bool rightclick();
bool rightheld();
bool rightreleased();

// The stage listeners, in the order init adds them.
void handleRightMouseDown(platform::Event& event);
void handleRightMouseUp(platform::Event& event);
void handleMouseDown(platform::Event& event);
void handleMouseUp(platform::Event& event);
void handleMiddleMouseDown(platform::Event& event);
void handleMiddleMouseUp(platform::Event& event);
void mousewheelHandler(platform::Event& event);
void mouseOver(platform::Event& event);
void mouseLeave(platform::Event& event);

}  // namespace lanthorn::Mouse
