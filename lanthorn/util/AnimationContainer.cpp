#include "lanthorn/util/AnimationContainer.h"

#include "lanthorn/Gfx.h"

namespace lanthorn::util {

AnimationContainer::AnimationContainer(const std::string& name, const std::string& tileset,
                                       int startframe, int endframe, int delayperframe)
    : name(name),
      tileset(tileset),
      tilesetnum(0),
      startframe(startframe),
      endframe(endframe),
      delayperframe(delayperframe) {
  if (auto it = Gfx::tilesetindex.find(tileset); it != Gfx::tilesetindex.end()) {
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
