#pragma once

// Keyboard input: the stage's key events become a state per key that changes only from one
// step of the frame loop to the next, plus the typed text: the line being typed in keybuffer
// and the lines that Enter has finished in enteredlines. A key pressed and released between two
// steps is justpressed at the next step and justreleased at the one after, so that a tap shorter
// than a step is not lost.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "lanthorn/Key.h"
#include "lanthorn/Keystate.h"
#include "platform/DisplayObject.h"
#include "platform/Events.h"

namespace lanthorn::Input {

// Each key's code, and the codes that have a state.
inline std::map<Key, int> keymap;
inline std::map<int, Key> lookup;
// Per key code: the state in this step, the state at the previous step, the auto-repeat
// counter of delaypressed and whether the key is down. An entry that does not exist reads as 0.
inline std::vector<Keystate> current;
inline std::vector<Keystate> last;
inline std::vector<int> keydelay;
inline std::vector<bool> keyheld;
// The number of key-code slots.
inline int numletters = 256;
// The key code of the last key event.
inline int keycode = 0;
// The character code of the last key-down; -1 once it has been reported.
inline int charcode = 0;
// The character code reported for this step; -1 for none.
inline int lastcharcode = 0;
// The line being typed: the text typed since the last Enter.
inline std::string keybuffer;
// The lines finished by Enter and not yet taken by the input line, oldest first. An Enter ends
// its line the moment it goes down: a new press of Enter moves a non-empty keybuffer to the
// back, so that what is typed after it, in the same step too, starts the next line. The held
// key's repeats end nothing. The input line takes one a step (Text::input, Text::getinput).
inline std::deque<std::string> enteredlines;

// Listens on the stage for "keyDown" and "keyUp", then resetKeys.
void init(platform::Stage* stage);
// Stops both listeners on the stage; the states stay.
void unload(platform::Stage* stage);
// Fresh maps and lists, every code notpressed and not held, then the 76 keys registered.
void resetKeys();
void addkey(Key key, int code);
// The listeners.
void handlekeydown(platform::KeyboardEvent& event);
void handlekeyup(platform::KeyboardEvent& event);
// Advances the states by one step; called once a step, before the scene.
void update();

bool justpressed(Key key);
// True once per release: answering true sets the state to notpressed.
bool justreleased(Key key);
// True from the key's key-down to its key-up.
bool pressed(Key key);
// While held, true at the first query and then once every `delay` queries.
bool delaypressed(Key key, int delay);
bool iskeycodeheld(Keystate state);
// Every registered code notpressed and not held.
void reset();
// The character typed in the last step, or "" when none.
std::string getchar();

}  // namespace lanthorn::Input
