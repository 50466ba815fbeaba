#pragma once

// Helpers shared by the sound tests.

#include <chrono>
#include <string>
#include <thread>

#include "platform/Sound.h"
#include "tests/support/ScopedEnv.h"

namespace testsupport {

// How long a sound test waits for what it looks for (a sound to end, the device to write):
// only against a hang, whatever a busy machine or a sanitiser makes of the time it takes.
inline constexpr std::chrono::seconds kHangLimit{60};

// Puts the sound module back to its start-up state: every registry and channel emptied, no fade
// or mute in progress, then Music::init.
void resetMusic();

// Counts the "soundComplete" events of a channel in `counter`; returns the listener's id.
int countCompletions(platform::SoundChannel& channel, int* counter);

// Dispatches sound completions until done() or the time runs out; false when it ran out.
template <typename F>
bool pollUntil(F done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    platform::SoundSystem::dispatchCompletions();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace testsupport
