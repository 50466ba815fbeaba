/*
 * Centres all three points on the screen and makes both colours white, taking the library's
 * run-time values over the header's member defaults.
 */
#include "app/Thing.h"

#include "lanthorn/Col.h"
#include "lanthorn/Gfx.h"

Thing::Thing()
    : x(lanthorn::Gfx::screenwidthmid),
      y(lanthorn::Gfx::screenheightmid),
      x2(lanthorn::Gfx::screenwidthmid),
      y2(lanthorn::Gfx::screenheightmid),
      x3(lanthorn::Gfx::screenwidthmid),
      y3(lanthorn::Gfx::screenheightmid),
      col(lanthorn::Col::WHITE),
      col2(lanthorn::Col::WHITE) {}
