#pragma once

#include <string>
#include <vector>

#include "platform/BitmapData.h"

namespace lanthorn::util {

// One named set of equal-sized tiles. The five counters at the end are kept for their start
// values; only currentframe is ever read.
class Tileset {
 public:
  Tileset(const std::string& name, int width, int height);

  std::vector<platform::BitmapDataPtr> tiles;  // every tile is width x height pixels
  std::string name;
  int width;
  int height;
  int animationspeed = 0;
  int timethisframe = 0;
  int currentframe = 0;
  int startframe = 0;
  int endframe = -1;
};

}  // namespace lanthorn::util
