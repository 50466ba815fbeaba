#pragma once

// Keyboard events from SDL to the framework: key codes, character codes, and the merge of
// SDL's key-down and text-input events into one "keyDown" KeyboardEvent.

#include <SDL.h>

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
// flush when the queue is empty; emit receives each finished KeyboardEvent.
//  - A key-down waits for the text-input event that follows it and takes the text's first
//    character as its charCode (so Space is one key-down, and an auto-repeated key types again).
//  - A key-down that no text follows carries charCodeWithoutText.
//  - Text without a key-down (composed characters) becomes key-downs with keyCode 0, one a
//    character; a lone " " right after a Space key-down that went without text is dropped,
//    for input methods that deliver the text a little later.
class Merger {
 public:
  using Emit = std::function<void(KeyboardEvent&)>;

  void feed(const SDL_Event& event, const Emit& emit);
  void flush(const Emit& emit);

 private:
  std::optional<KeyboardEvent> pending_;
  bool spaceWithoutText_ = false;
};

}  // namespace platform::Keyboard
