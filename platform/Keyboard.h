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
//  - SDL sends the text a key types right after the key's key-down, before the next key-down
//    (key-ups may come in between). A key-down that may type waits for that text and takes it
//    as its charCode, whatever character it is: after a dead key, Space types the accent ("^"),
//    and the library still reads key code 32 as a space.
//  - Only a key that types waits: a character key without Control, Alt or the system key, a
//    keypad character, and Space with any modifier. Key-ups behind a waiting key-down wait
//    with it, so the order stays. The next key-down, or flush, ends the waiting: a key-down
//    that got no text (a letter after a dead key that composes nothing) carries
//    charCodeWithoutText, and no later text is taken for it.
//  - A character that no key-down waits for becomes a key-down of its own with keyCode 0
//    (the second character of a text, composed characters, input methods), except the first
//    text after a flush gave up a Space key-down: that key typed its space already.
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
  // Ends the waiting of the key-down at the front, then emits everything queued.
  void giveUp(const Emit& emit);
  // Emits the entries at the front that wait no more.
  void release(const Emit& emit);
  void typed(int character, const Emit& emit);

  // At most one key-down that waits, at the front, and the key-ups behind it.
  std::deque<Entry> queue_;
  // A Space key-down that flush gave up while it waited for its text: the text, when it comes
  // before the next key-down, is its own and types nothing more.
  bool lateSpace_ = false;
};

}  // namespace platform::Keyboard
