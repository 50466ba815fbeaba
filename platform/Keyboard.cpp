#include "platform/Keyboard.h"

#include <string>
#include <vector>

#include "platform/Events.h"

namespace platform::Keyboard {

namespace {

int codeForSym(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 65 + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return 48 + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  if (sym >= SDLK_F13 && sym <= SDLK_F15) return 124 + (sym - SDLK_F13);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_PRINTSCREEN:
      return 44;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_LGUI:
      return 91;
    case SDLK_RGUI:
      return 92;
    case SDLK_APPLICATION:
      return 93;
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SCROLLLOCK:
      return 145;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    default:
      return 0;
  }
}

// Code points of a UTF-8 text; a malformed byte stands for itself.
std::vector<int> codePoints(const char* text) {
  std::vector<int> out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    int c = *s;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0) {
      out.push_back(c);
      ++s;
      continue;
    }
    int cp = c & (0x3F >> extra);
    const unsigned char* p = s + 1;
    int i = 0;
    for (; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    if (i < extra) {
      out.push_back(c);
      ++s;
      continue;
    }
    out.push_back(cp);
    s = p;
  }
  return out;
}

void setModifiers(KeyboardEvent& e, Uint16 mod) {
  e.altKey = (mod & KMOD_ALT) != 0;
  e.ctrlKey = (mod & KMOD_CTRL) != 0;
  e.shiftKey = (mod & KMOD_SHIFT) != 0;
}

}  // namespace

int keyCodeFor(SDL_Keycode sym, SDL_Scancode scancode) {
  if (int code = codeForSym(sym); code != 0) return code;
  // Symbols of other layouts (letters with accents and the like): the key's US position.
  const SDL_Keycode us = SDL_SCANCODE_TO_KEYCODE(scancode);
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return 65 + (scancode - SDL_SCANCODE_A);
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return 49 + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 220;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    default:
      break;
  }
  return (us & SDLK_SCANCODE_MASK) ? codeForSym(us) : 0;
}

int charCodeWithoutText(int keyCode) {
  switch (keyCode) {
    case 8:
      return 8;
    case 9:
      return 9;
    case 13:
      return 13;
    case 27:
      return 27;
    case 46:
      return 127;
    default:
      return 0;
  }
}

// Whether the text-input event of a key-down is to be waited for: the key types a character.
// A key that types one without being waited for loses nothing (its character comes on its own);
// one waited for in vain holds the events behind it back until a later key's text comes or the
// poll ends, so only sure ones wait.
bool waitsForText(const SDL_Keysym& key, int keyCode) {
  if (keyCode == 32) return true;  // it types its space whatever comes; see typed
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
  const SDL_Keycode sym = key.sym;
  if ((sym & SDLK_SCANCODE_MASK) == 0) return sym >= 32 && sym != SDLK_DELETE;
  switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
      return true;
    case SDLK_KP_0:
    case SDLK_KP_PERIOD:
      return (key.mod & KMOD_NUM) != 0;
    default:
      return sym >= SDLK_KP_1 && sym <= SDLK_KP_9 && (key.mod & KMOD_NUM) != 0;
  }
}

namespace {

// Whether `character` may be the text of a key-down of `sym`. Texts come in the order of their
// keys, but an input method may hand them over after later key-downs; the character tells the
// key-downs it cannot belong to. A letter key types its letter, or a character it composes after
// a dead key, never another plain character; Space types a space, or an accent after a dead key,
// never a plain letter or digit; no other key types a plain letter.
bool mayType(SDL_Keycode sym, int character) {
  const bool ascii = character < 128;
  const bool letter =
      (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
  const bool digit = character >= '0' && character <= '9';
  if (sym == SDLK_SPACE) return !letter && !digit;
  if (sym >= SDLK_a && sym <= SDLK_z)
    return !ascii || character == int(sym) || character == int(sym) - 32;
  return !letter;
}

}  // namespace

void Merger::feed(const SDL_Event& event, const Emit& emit) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      Entry entry{KeyboardEvent(EventType::KEY_DOWN)};
      KeyboardEvent& e = entry.event;
      e.keyCode = keyCodeFor(event.key.keysym.sym, event.key.keysym.scancode);
      e.charCode = charCodeWithoutText(e.keyCode);
      setModifiers(e, event.key.keysym.mod);
      entry.waiting = waitsForText(event.key.keysym, e.keyCode);
      entry.sym = event.key.keysym.sym;
      queue_.push_back(std::move(entry));
      release(emit);
      break;
    }
    case SDL_TEXTINPUT:
      for (int character : codePoints(event.text.text)) typed(character, emit);
      break;
    case SDL_KEYUP: {
      Entry entry{KeyboardEvent(EventType::KEY_UP)};
      KeyboardEvent& e = entry.event;
      e.keyCode = keyCodeFor(event.key.keysym.sym, event.key.keysym.scancode);
      e.charCode = 0;
      setModifiers(e, event.key.keysym.mod);
      queue_.push_back(std::move(entry));
      release(emit);
      break;
    }
    default:
      break;
  }
}

void Merger::typed(int character, const Emit& emit) {
  if (late_ && mayType(*late_, character)) {
    const bool space = *late_ == SDLK_SPACE;
    late_.reset();
    if (!space) typedAlone(character, emit);  // a Space typed its space already
    return;
  }
  // The oldest key-down waiting that may type it; failing that, the oldest waiting.
  auto taker = queue_.end();
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (!it->waiting) continue;
    if (taker == queue_.end()) taker = it;
    if (mayType(it->sym, character)) {
      taker = it;
      break;
    }
  }
  if (taker == queue_.end()) {
    typedAlone(character, emit);
    return;
  }
  // Texts come in order: the key-downs before it typed nothing.
  late_.reset();
  for (auto it = queue_.begin(); it != taker; ++it) it->waiting = false;
  taker->event.charCode = character;
  taker->waiting = false;
  release(emit);
}

void Merger::typedAlone(int character, const Emit& emit) {
  KeyboardEvent e(EventType::KEY_DOWN);
  e.keyCode = 0;
  e.charCode = character;
  setModifiers(e, SDL_GetModState());
  emit(e);
}

void Merger::release(const Emit& emit) {
  while (!queue_.empty() && !queue_.front().waiting) {
    KeyboardEvent e = std::move(queue_.front().event);
    queue_.pop_front();
    emit(e);
  }
}

void Merger::flush(const Emit& emit) {
  // Only the oldest waiting key-down is sent without its text: the key-downs behind it wait
  // through the next poll, so that nothing they type goes before its late text.
  late_.reset();
  if (!queue_.empty() && queue_.front().waiting) {
    late_ = queue_.front().sym;
    queue_.front().waiting = false;
  }
  release(emit);
}

}  // namespace platform::Keyboard
