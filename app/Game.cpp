// The toy's state: its constructor, and the helpers the words and the step share.

#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"

namespace Convert = lanthorn::Convert;
namespace Gfx = lanthorn::Gfx;
namespace Music = lanthorn::Music;
namespace Random = lanthorn::Random;

Game::Game() {
  // Every number, flag and text already has its initial value.
  wordlist = {"help",      "circle", "hexagon",  "noise",     "static",  "again",    "restart",
              "back",      "scream", "random",   "slower",    "faster",  "stuff",    "stop",
              "bleed",     "junk",   "blah",     "yes",       "no",      "line",     "many",
              "hello",     "hi",     "box",      "rectangle", "fall",    "shrink",   "reset",
              "clear",     "mirror", "reflect",  "stripe",    "red",     "green",    "blue",
              "yellow",    "purple", "white",    "black",     "more",    "less",     "invert",
              "spin",      "mono",   "grey",     "spooky",    "boo",     "ghost",    "fire",
              "music",     "square", "blur",     "cyan",      "pink",    "go",       "start",
              "something", "up",     "down",     "left",      "right",   "freeze",   "darker",
              "brighter",  "hue",    "gradient", "scan",      "fill",    "empty",    "game",
              "art",       "colour", "scroll",   "brown",     "orange",  "ribbon",   "band",
              "gravity",   "sky",    "grow",     "big",       "zoom",    "triangle", "tri",
              "diamond",   "slant",  "skew",     "diagonal",  "pattern", "dot"};
  helpword = 0;
  helpdelay = 0;
  firepal.clear();

  // Every outline the toy draws is 2 pixels thick.
  Gfx::set_linethickness(2);

  width = Gfx::swidth;
  height = Gfx::sheight;
  halfwidth = Convert::toint(width * 0.5);
  halfheight = Convert::toint(height * 0.5);

  // "screen" has a margin of half a screen on every side, to fill the corners when the picture
  // is turned; "buffer" carries the picture for the mirror effects and the ghost copy.
  Gfx::createimage("screen", width * 2.0, height * 2.0);
  Gfx::createimage("buffer", width, height);

  for (int i = 1; i <= 12; i++) Music::loadsound("beep" + std::to_string(i));
  Music::loadsong("grabthem");

  // Black through dark red, orange and pale yellow to white; white from entry 128 on.
  for (int i = 0; i < 256; i++) {
    firepal.push_back(Gfx::hsl(i / 3.0, 1.0, std::min(1.0, i * 0.0078125)));
  }
}

int Game::randomwhole(double n) {
  const double r = Random::random();
  return Convert::toint(std::floor(r * n));
}

void Game::defaultplaysound(const std::string& name) {
  Music::playsound(name);
}

void Game::beep() {
  const int k = randomwhole(12) + 1;
  playsound("beep" + std::to_string(k));
}

int Game::lerpcol(double t) {
  if (t < 0) return Gfx::rgb(lerpr1, lerpg1, lerpb1);
  if (t > 1) return Gfx::rgb(lerpr2, lerpg2, lerpb2);
  lerpr3 = Convert::toint(lerpr1 + static_cast<double>(lerpr2 - lerpr1) * t);
  lerpg3 = Convert::toint(lerpg1 + static_cast<double>(lerpg2 - lerpg1) * t);
  lerpb3 = Convert::toint(lerpb1 + static_cast<double>(lerpb2 - lerpb1) * t);
  return Gfx::rgb(lerpr3, lerpg3, lerpb3);
}

std::string Game::twodigits(int n) {
  // Appended rather than "0" + ..., which GCC 12 at -O3 warns of falsely (-Wrestrict).
  if (n < 10) return std::string("0").append(std::to_string(n));
  if (n <= 100) return std::to_string(n);
  return twodigits(n % 100);
}

std::string Game::threedigits(int n) {
  if (n < 10) return std::string("00").append(std::to_string(n));
  if (n < 100) return std::string("0").append(std::to_string(n));
  return std::to_string(n);
}

std::string Game::thousand(std::int64_t n) {
  if (n < 1000) return std::to_string(n);
  if (n < 1000000) return std::to_string(n / 1000) + "," + threedigits(int(n % 1000));
  const std::int64_t m = n / 1000;
  return std::to_string(m / 1000) + "," + threedigits(int(m % 1000)) + "," +
         threedigits(int(n % 1000));
}

void Game::destroygradient() {
  z = -1;
  const int count = static_cast<int>(objects.size());
  for (int i = 0; i < count; i++) {
    if (objects[i].type == "gradient" || objects[i].type == "pattern") z = i;
  }
  if (z != -1) objects.erase(objects.begin() + z);
}

void Game::makefireball() {
  blankobject();
  Thing& fireball = objects[z];
  fireball.type = "particle";
  fireball.action = "movingfast";
  fireball.para = 0;
  const double rx = Random::random();
  fireball.x = Gfx::screenwidth * rx;
  const double ry = Random::random();
  fireball.y = Gfx::screenheight * ry;
  fireball.col = firepal[randomwhole(256)];
  fireball.radius = 40 + 2 * randomwhole(11);
}

std::string Game::movement() {
  return Random::pickstring("moving", "falling", "none");
}

void Game::blankobject(bool atend) {
  if (atend) {
    objects.emplace_back();
    z = static_cast<int>(objects.size()) - 1;
  } else {
    objects.emplace(objects.begin());
    z = 0;
  }
}
