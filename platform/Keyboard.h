#pragma once

// Keyboard events from SDL to the framework: key codes, character codes, and the merge of
// SDL's key-down and text-input events into one "keyDown" KeyboardEvent.

#include <SDL.h>

#include <deque>
#include <functional>
#include <optional>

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
//  - SDL sends the text a key types after the key's key-down, mostly right after it; an input
//    method may hand the texts of several keys over after all their key-downs, in the same poll
//    or in the next. A key-down that may type waits for its text and takes it as its charCode,
//    whatever character it is: after a dead key, Space types the accent ("^"), and the library
//    still reads key code 32 as a space.
//  - Texts come in the order of their keys. Each goes to the oldest key-down still waiting that
//    may type it (mayType in Keyboard.cpp: a letter key no other plain character, Space no
//    letter or digit), or to the oldest one waiting when none may; the key-downs waiting before
//    that one typed nothing (a letter after a dead key that composes nothing) and carry
//    charCodeWithoutText.
//  - Only a key that types waits: a character key without Control, Alt or the system key, a
//    keypad character, and Space with any modifier. Everything behind a waiting key-down waits
//    with it, so the order stays. flush sends the oldest waiting key-down without its text and
//    what follows it up to the next waiting one; the rest waits through the next poll.
//  - A character that no key-down waits for becomes a key-down of its own with keyCode 0
//    (the second character of a text, composed characters, input methods), also the late text
//    of a key-down that flush sent without it, except a Space's: that key typed its space.
class Merger {
 public:
  using Emit = std::function<void(KeyboardEvent&)>;

  void feed(const SDL_Event& event, const Emit& emit);
  void flush(const Emit& emit);

 private:
  struct Entry {
    KeyboardEvent event;
    bool waiting = false;  // a key-down waiting for its character
    SDL_Keycode sym = SDLK_UNKNOWN;
  };
  // Emits the entries at the front that wait no more.
  void release(const Emit& emit);
  void typed(int character, const Emit& emit);
  // A key-down of its own for a character no waiting key-down takes.
  void typedAlone(int character, const Emit& emit);

  // Key-downs and key-ups in the order they came; the front one waits, if any.
  std::deque<Entry> queue_;
  // The symbol of the key-down that the last flush sent without its text: the text, when it
  // comes in this poll, is its own.
  std::optional<SDL_Keycode> late_;
};

}  // namespace platform::Keyboard
