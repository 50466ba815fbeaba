#include "tests/support/SoundState.h"

#include "lanthorn/Music.h"
#include "tests/support/LibraryState.h"

namespace testsupport {

void resetMusic() {
  resetSoundModule();
  lanthorn::Music::init();
}

}  // namespace testsupport
