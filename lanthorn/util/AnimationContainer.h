#pragma once

#include <string>

namespace lanthorn::util {

// One named animation: a range of tile numbers of a tileset, each shown for a number of updates.
class AnimationContainer {
 public:
  AnimationContainer(const std::string& name, const std::string& tileset, int startframe,
                     int endframe, int delayperframe);
  virtual ~AnimationContainer() = default;

  // One update: after delayperframe + 1 updates on a frame the next frame comes, and after
  // endframe the animation wraps to startframe.
  virtual void update();
  // Back to the first frame.
  virtual void reset();

  std::string name;
  std::string tileset;    // the name of the tileset whose tiles it shows
  int tilesetnum;         // that tileset's index when the animation was made (0 if unknown)
  int startframe;         // first tile number, inclusive
  int endframe;           // last tile number, inclusive
  int delayperframe;      // at least 1
  int timethisframe = 0;  // updates counted on the current frame
  int currentframe = 0;   // the tile number shown now
};

}  // namespace lanthorn::util
