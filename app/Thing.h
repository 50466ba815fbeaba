#pragma once

// One object on screen: its kind, how it moves, three points with their velocities, two
// colours, a size, an angle with its rotation speed, a countdown and a text.

#include <string>

class Thing {
 public:
  // A blank white object at the screen centre with all three points equal and no motion.
  Thing();

  std::string type = "blank";
  std::string action = "none";
  double x = 0;
  double y = 0;
  double x2 = 0;
  double y2 = 0;
  double x3 = 0;
  double y3 = 0;
  int col = 0xFFFFFF;
  int col2 = 0xFFFFFF;
  double radius = 0;
  int para = 0;
  double vx = 0;
  double vy = 0;
  double vx2 = 0;
  double vy2 = 0;
  double vx3 = 0;
  double vy3 = 0;
  double rotation = 0;
  double angle = 0;
  std::string text;
};
