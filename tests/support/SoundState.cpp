/*
 * Resets the sound module and then runs Music::init. Counts a channel's completions through a
 * listener that increments an integer the caller owns and must keep alive.
 */
#include "tests/support/SoundState.h"

#include "lanthorn/Music.h"
#include "platform/Events.h"
#include "tests/support/LibraryState.h"

namespace testsupport {

void resetMusic() {
  resetSoundModule();
  lanthorn::Music::init();
}

int countCompletions(platform::SoundChannel& channel, int* counter) {
  return channel.addEventListener("soundComplete", [counter](platform::Event&) { ++*counter; });
}

}  // namespace testsupport
