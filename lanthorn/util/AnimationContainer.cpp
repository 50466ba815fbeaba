#include "lanthorn/util/AnimationContainer.h"

#include "lanthorn/Gfx.h"

namespace lanthorn::util {

AnimationContainer::AnimationContainer(const std::string& animationName,
                                       const std::string& tilesetName, int first, int last,
                                       int delay)
    : name(animationName),
      tileset(tilesetName),
      tilesetnum(0),
      startframe(first),
      endframe(last),
      delayperframe(delay) {
  if (auto it = Gfx::tilesetindex.find(tilesetName); it != Gfx::tilesetindex.end()) {
    tilesetnum = it->second;
  }
  reset();
}

void AnimationContainer::update() {
  // Counted without ever stepping past the largest integer: timethisframe + 1 > delayperframe
  // and currentframe + 1 > endframe are tested as >= on the values before the step.
  if (timethisframe >= delayperframe) {
    timethisframe = 0;
    currentframe = currentframe >= endframe ? startframe : currentframe + 1;
  } else {
    ++timethisframe;
  }
}

void AnimationContainer::reset() {
  currentframe = startframe;
  timethisframe = 0;
}

}  // namespace lanthorn::util
