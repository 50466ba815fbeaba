#pragma once

namespace lanthorn {

// The state of one key, advanced once a step.
enum class Keystate { justreleased = 0, notpressed = 1, pressed = 2, justpressed = 3 };

}  // namespace lanthorn
