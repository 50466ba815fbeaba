#include "lanthorn/Music.h"

// PLACEHOLDER until sound and music land.
namespace lanthorn::Music {

void init() {}

}  // namespace lanthorn::Music
