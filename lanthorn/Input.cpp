#include "lanthorn/Input.h"

#include <utility>

#include "lanthorn/Text.h"

namespace lanthorn::Input {

namespace {

// The key codes of the keys, in the order of lanthorn::Key.
constexpr int kKeyCodes[kKeyCount] = {
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75, 76,  77,  78, 79, 80,  81,  82,  83,
    84,  85,  86,  87,  88,  89,  90,  48,  49,  50,  51, 52,  53,  54, 55, 56,  57,  112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 27, 189, 187, 46, 8,  219, 221, 220, 20,
    186, 222, 13,  16,  188, 190, 191, 17,  18,  32,  38, 40,  37,  39, 9,  36,  35,  33,  34};

// The stage and listener ids of init, so that unload can stop them.
struct Listening {
  platform::Stage* stage = nullptr;
  int keydown = 0;
  int keyup = 0;
};
Listening& listening() {
  static Listening l;
  return l;
}

template <class T>
T read(const std::vector<T>& list, int index, T none) {
  if (index < 0 || index >= int(list.size())) return none;
  return list[size_t(index)];
}

template <class T>
void write(std::vector<T>& list, int index, T value, T none) {
  if (index < 0) return;
  if (index >= int(list.size())) list.resize(size_t(index) + 1, none);
  list[size_t(index)] = value;
}

constexpr Keystate kNoState = Keystate(0);

// The character a typed code puts on the input line. A Turkish keyboard types its i keys as
// the capital İ and the small ı (the i key with Caps Lock, the I key without); they go on the
// line as I and i, so that words with an i match on that layout as on any other. Every other
// code stands for itself.
int linecode(int code) {
  constexpr int kCapitalDottedI = 0x130;
  constexpr int kSmallDotlessI = 0x131;
  if (code == kCapitalDottedI) return 'I';
  if (code == kSmallDotlessI) return 'i';
  return code;
}

Keystate stateof(int code) {
  return read(current, code, kNoState);
}
void setstate(int code, Keystate s) {
  write(current, code, s, kNoState);
}
bool held(int code) {
  return read(keyheld, code, false);
}
void setheld(int code, bool value) {
  write(keyheld, code, value, false);
}

// A press the steps have not seen yet. A key pressed and released again between two steps
// shows justpressed at the next step (pressed is false: it is up) and justreleased at the one
// after, so that a tap shorter than the gap between two steps is not lost.
enum class Tap : unsigned char {
  kNone,
  kDown,       // pressed since the last step (the key-down made it justpressed)
  kTapped,     // and released again before the step: it shows justpressed though it is up
  kReleasing,  // the step showed the tap: the next one shows justreleased
  kAgain,      // the step showed a tap and the key went down again: a new press, justpressed
};
std::vector<Tap>& taps() {
  static std::vector<Tap> list;
  return list;
}
Tap tapof(int code) {
  return read(taps(), code, Tap::kNone);
}
void settap(int code, Tap t) {
  write(taps(), code, t, Tap::kNone);
}

int codeof(Key key) {
  auto it = keymap.find(key);
  return it == keymap.end() ? 0 : it->second;
}

// The UTF-8 text of one character code.
std::string character(int code) {
  std::string out;
  const auto c = static_cast<unsigned>(code);
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | ((c >> 18) & 0x07));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

void onkeydown(platform::Event& event) {
  if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&event)) handlekeydown(*key);
}

void onkeyup(platform::Event& event) {
  if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&event)) handlekeyup(*key);
}

}  // namespace

void init(platform::Stage* stage) {
  Listening& l = listening();
  if (stage) {
    l.stage = stage;
    l.keydown = stage->addEventListener(platform::EventType::KEY_DOWN, onkeydown);
    l.keyup = stage->addEventListener(platform::EventType::KEY_UP, onkeyup);
  }
  resetKeys();
}

void unload(platform::Stage* stage) {
  Listening& l = listening();
  if (!stage || stage != l.stage) return;
  stage->removeEventListener(platform::EventType::KEY_DOWN, l.keydown);
  stage->removeEventListener(platform::EventType::KEY_UP, l.keyup);
  l = Listening{};
}

void resetKeys() {
  keymap.clear();
  lookup.clear();
  current.clear();
  last.clear();
  keydelay.clear();
  keyheld.clear();
  taps().clear();
  lastcharcode = -1;
  for (int i = 0; i < numletters; ++i) {
    write(current, i, Keystate::notpressed, kNoState);
    write(last, i, Keystate::notpressed, kNoState);
    write(keyheld, i, false, false);
  }
  for (int i = 0; i < kKeyCount; ++i) addkey(Key(i), kKeyCodes[i]);
}

void addkey(Key key, int code) {
  keymap[key] = code;
  lookup[code] = key;
  write(current, code, Keystate::notpressed, kNoState);
  write(last, code, Keystate::notpressed, kNoState);
  write(keydelay, code, 0, 0);
  write(keyheld, code, false, false);
  settap(code, Tap::kNone);
}

void handlekeydown(platform::KeyboardEvent& event) {
  // Alt+Enter: keep the framework from switching between full screen and a window; the key
  // still acts as Enter.
  if (event.altKey && event.keyCode == 13) event.stopPropagation();
  charcode = event.charCode;
  keycode = event.keyCode;
  if (lookup.count(keycode)) {
    const Tap tap = tapof(keycode);
    // A tap still shown as justpressed is up: this is a new press.
    const bool up = tap == Tap::kTapped || tap == Tap::kReleasing;
    if (iskeycodeheld(stateof(keycode)) && !up) {
      setstate(keycode, Keystate::pressed);
    } else {
      setstate(keycode, Keystate::justpressed);
      write(keydelay, keycode, 0, 0);
      settap(keycode, tap == Tap::kReleasing ? Tap::kAgain : Tap::kDown);
      // A new press of Enter ends the line being typed; what follows starts the next one.
      if (keycode == 13 && !keybuffer.empty()) {
        enteredlines.push_back(std::move(keybuffer));
        keybuffer.clear();
      }
    }
    setheld(keycode, true);
  }
  if (keycode == 8) {
    if (!keybuffer.empty()) keybuffer.pop_back();
  } else if (int(keybuffer.size()) < Text::inputmaxlength) {
    if (keycode == 32) {
      keybuffer += ' ';
    } else if (const int typed = linecode(charcode); typed >= 32 && typed <= 126) {
      keybuffer += char(typed);
    }
  }
}

void handlekeyup(platform::KeyboardEvent& event) {
  keycode = event.keyCode;
  if (lookup.count(keycode)) {
    if (tapof(keycode) == Tap::kDown || tapof(keycode) == Tap::kAgain) {
      // Pressed and released since the last step: the next step sees the press all the same.
      setstate(keycode, Keystate::justpressed);
      settap(keycode, Tap::kTapped);
    } else {
      setstate(keycode,
               iskeycodeheld(stateof(keycode)) ? Keystate::justreleased : Keystate::notpressed);
      settap(keycode, Tap::kNone);
    }
    setheld(keycode, false);
  }
}

void update() {
  if (lastcharcode == -1) {
    lastcharcode = charcode;
  } else if (charcode == lastcharcode) {
    charcode = -1;
    lastcharcode = -1;
  } else {
    lastcharcode = charcode;
  }
  for (const auto& [code, key] : lookup) {
    if (code < 0 || code >= numletters) continue;
    const Keystate was = read(last, code, kNoState);
    const Keystate now = stateof(code);
    const Tap tap = tapof(code);
    if (tap == Tap::kTapped) {
      settap(code, Tap::kReleasing);  // justpressed in this step, whatever the last one was
    } else if (tap == Tap::kReleasing) {
      setstate(code, Keystate::justreleased);
      settap(code, Tap::kNone);
    } else if (tap == Tap::kAgain) {
      settap(code, Tap::kNone);  // justpressed in this step, though the last one was too
    } else {
      if (was == Keystate::justreleased && now == Keystate::justreleased) {
        setstate(code, Keystate::notpressed);
      } else if (was == Keystate::justpressed && now == Keystate::justpressed) {
        setstate(code, Keystate::pressed);
      }
      if (tap != Tap::kNone) settap(code, Tap::kNone);
    }
    write(last, code, stateof(code), kNoState);
  }
}

bool justpressed(Key key) {
  return stateof(codeof(key)) == Keystate::justpressed;
}

bool justreleased(Key key) {
  const int code = codeof(key);
  if (stateof(code) == Keystate::justreleased) {
    setstate(code, Keystate::notpressed);
    return true;
  }
  return false;
}

bool pressed(Key key) {
  return held(codeof(key));
}

bool delaypressed(Key key, int delay) {
  const int code = codeof(key);
  if (held(code)) {
    const int count = read(keydelay, code, 0);
    if (count > 1) {
      write(keydelay, code, count - 1, 0);
      return false;
    }
    write(keydelay, code, delay, 0);
    return true;
  }
  write(keydelay, code, 0, 0);
  return false;
}

bool iskeycodeheld(Keystate state) {
  return state == Keystate::justpressed || state == Keystate::pressed;
}

void reset() {
  for (const auto& [code, key] : lookup) {
    setstate(code, Keystate::notpressed);
    write(last, code, Keystate::notpressed, kNoState);
    setheld(code, false);
    settap(code, Tap::kNone);
  }
}

std::string getchar() {
  return lastcharcode == -1 ? std::string() : character(lastcharcode);
}

}  // namespace lanthorn::Input
