#pragma once

// Keyboard events from SDL to the framework: key codes, character codes, and the merge of
// SDL's key-down and text-input events into one "keyDown" KeyboardEvent.

#include <SDL.h>

#include <deque>
#include <functional>

#include "platform/Events.h"

namespace platform::Keyboard {

// The framework's key code of an SDL key: 65-90 for letters, 48-57 for digits, 112-123 for
// F1-F12, 8 Backspace, 9 Tab, 13 Enter, 16 Shift, 17 Control, 18 Alt, 20 Caps Lock, 27 Escape,
// 32 Space, 33-40 the page and arrow keys, 45 Insert, 46 Delete, 96-111 the numeric keypad,
// 186-192 and 219-222 the punctuation keys. A key whose symbol has no code is looked up by its
// position on a US keyboard; 0 when neither gives one.
int keyCodeFor(SDL_Keycode sym, SDL_Scancode scancode);

// The character code a key-down carries when no text comes with it: 13 Enter, 8 Backspace,
// 9 Tab, 27 Escape, 127 Delete, 0 for every other key.
int charCodeWithoutText(int keyCode);

// Merges key-downs with the text they type. Feed every SDL event in queue order, then call
// flush when the queue is empty; emit receives each finished KeyboardEvent, in the order the
// keys were pressed.
//  - Texts come in the order of their keys, though not always right after them: an input
//    method or a slow step batches them (key-down x, key-down Space, text "x", text " "). Each
//    character goes to the oldest key-down still waiting for one, as its charCode: a space to a
//    Space key-down, any other character to a key-down other than Space. The key-downs before
//    that one that wait for a character other than a space get none.
//  - Only a key that types waits: a character key without Control, Alt or the system key, a
//    keypad character, and Space with any modifier. Everything behind a waiting key-down
//    (key-downs that type nothing, such as Enter, Backspace and the arrows, and key-ups) waits
//    with it, so the order stays. flush ends the waiting: those key-downs carry
//    charCodeWithoutText.
//  - A character that no key-down waits for becomes a key-down of its own with keyCode 0
//    (composed characters, input methods), except a space that comes after a flush gave up a
//    Space key-down: that key typed its space already.
class Merger {
 public:
  using Emit = std::function<void(KeyboardEvent&)>;

  void feed(const SDL_Event& event, const Emit& emit);
  void flush(const Emit& emit);

 private:
  struct Entry {
    KeyboardEvent event;
    bool waiting = false;  // a key-down waiting for its character
  };
  // Emits the entries at the front that wait no more.
  void release(const Emit& emit);
  void typed(int character, const Emit& emit);

  std::deque<Entry> queue_;
  // Space key-downs that flush gave up while they waited for their space; forgotten once a
  // later key-down gets its character.
  int lateSpaces_ = 0;
};

}  // namespace platform::Keyboard
