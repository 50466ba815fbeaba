#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/S.h"
#include "platform/Lib.h"

using lanthorn::Col::BLACK;
namespace Convert = lanthorn::Convert;
namespace Gfx = lanthorn::Gfx;
namespace Music = lanthorn::Music;
namespace Random = lanthorn::Random;
namespace S = lanthorn::S;

// --- State, helpers, the word interpreter and its commands ---

namespace {

// floor(Random::random() × n) as a whole number: one draw.
int randomwhole(double n) {
  const double r = Random::random();
  return Convert::toint(std::floor(r * n));
}

// How many passes "random" makes at most looking for a word it may hand on; the generator
// gives a usable word within a few passes unless it is stuck.
constexpr int RANDOM_CANDIDATE_PASSES = 1000;

}  // namespace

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

void Game::defaultexit(int status) {
  platform::Lib::exit(status);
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
  if (n < 10) return "0" + std::to_string(n);
  if (n <= 100) return std::to_string(n);
  return twodigits(n % 100);
}

std::string Game::threedigits(int n) {
  if (n < 10) return "00" + std::to_string(n);
  if (n < 100) return "0" + std::to_string(n);
  return std::to_string(n);
}

std::string Game::thousand(int n) {
  if (n < 1000) return std::to_string(n);
  if (n < 1000000) {
    return std::to_string(n / 1000) + "," + threedigits(n - (n / 1000) * 1000);
  }
  const int m = n / 1000;
  return std::to_string(m / 1000) + "," + threedigits(m - (m / 1000) * 1000) + "," +
         threedigits(n - m * 1000);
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

int Game::huecolour() {
  const int hue = randomwhole(361);
  return Gfx::hsl(hue, 0.5, 0.5);
}

void Game::process(std::string command, bool beep) {
  // Every call counts, nested ones included; the count wraps like any 32-bit integer.
  score = static_cast<int>(static_cast<unsigned>(score) + 1u);

  for (char& c : command) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  command = S::trimspaces(command);

  const auto has = [&command](std::initializer_list<const char*> words) {
    for (const char* word : words) {
      if (S::isinstring(command, word)) return true;
    }
    return false;
  };
  const auto is = [&command](const char* word) { return command == word; };
  const auto before = [&] {
    if (beep) Game::beep();
  };
  const auto after = before;

  if (has({"credit"})) {
    before();
    showcredits = 120;
  } else if (has({"red"})) {
    backgroundrow(Gfx::rgb(160, 32, 32));
    after();
  } else if (has({"green"})) {
    backgroundrow(lanthorn::Col::GREEN);
    after();
  } else if (has({"blue"})) {
    backgroundrow(lanthorn::Col::BLUE);
    after();
  } else if (has({"yellow"})) {
    backgroundrow(lanthorn::Col::YELLOW);
    after();
  } else if (has({"purple"})) {
    backgroundrow(Gfx::rgb(160, 16, 160));
    after();
  } else if (has({"white"})) {
    backgroundrow(lanthorn::Col::WHITE);
    after();
  } else if (has({"black"})) {
    backgroundrow(BLACK);
    after();
  } else if (has({"cyan"})) {
    backgroundrow(lanthorn::Col::LIGHTBLUE);
    after();
  } else if (has({"pink"})) {
    backgroundrow(lanthorn::Col::PINK);
    after();
  } else if (has({"brown"})) {
    backgroundrow(lanthorn::Col::BROWN);
    after();
  } else if (has({"orange"})) {
    backgroundrow(lanthorn::Col::ORANGE);
    after();
  } else if (has({"invert"})) {
    const auto invert = [](int c) {
      return Gfx::rgb(255 - Gfx::getred(c), 255 - Gfx::getgreen(c), 255 - Gfx::getblue(c));
    };
    bgcol = invert(bgcol);
    colourmap(invert);
    after();
  } else if (has({"mono", "gray", "grey"})) {
    bgcol = BLACK;
    colourmap([](int c) {
      const int v = Convert::toint((Gfx::getred(c) + Gfx::getgreen(c) + Gfx::getblue(c)) / 3.0);
      return Gfx::rgb(v, v, v);
    });
    after();
  } else if (has({"color", "colour"})) {
    const int hue = randomwhole(361);
    bgcol = Gfx::hsl(hue, 0.3, 0.3);
    colourmap([this](int) { return huecolour(); });
    after();
  } else if (has({"hue"})) {
    const auto turn = [](int c) {
      return Gfx::hsl((Gfx::gethue(c) + 60) % 360, Gfx::getsaturation(c), Gfx::getlightness(c));
    };
    bgcol = turn(bgcol);
    colourmap(turn);
    after();
  } else if (has({"dark"})) {
    const auto darken = [](int c) {
      return Gfx::hsl(Gfx::gethue(c), Gfx::getsaturation(c),
                      std::max(0.0, Gfx::getlightness(c) * 0.75));
    };
    bgcol = darken(bgcol);
    colourmap(darken);
    after();
  } else if (has({"bright", "light"})) {
    const auto brighten = [](int c) {
      return Gfx::hsl(Gfx::gethue(c), Gfx::getsaturation(c),
                      std::min(1.0, Gfx::getlightness(c) * 1.25));
    };
    bgcol = brighten(bgcol);
    colourmap(brighten);
    after();
  } else if (has({"reset", "clear", "bye", "restart"})) {
    before();
    resetrow();
  } else if (has({"music"})) {
    playmusic = !playmusic;
    if (playmusic) {
      Music::play("grabthem");
    } else {
      Music::stop();
    }
  } else if (has({"scream"})) {
    before();
    scream = !scream;
  } else if (has({"spooky"}) || is("boo") || has({"ghost", "blur"})) {
    before();
    spooky = !spooky;
  } else if (has({"mirror"})) {
    before();
    mirror = !mirror;
  } else if (has({"diamond"})) {
    before();
    if (mirror && reflect) {
      mirror = false;
      reflect = false;
    } else {
      mirror = true;
      reflect = true;
    }
  } else if (has({"reflect"})) {
    before();
    reflect = !reflect;
  } else if (has({"fill", "empty"})) {
    before();
    fill = !fill;
  } else if (has({"bleed"})) {
    before();
    bleed = !bleed;
  } else if (has({"slant", "skew", "diagonal"})) {
    before();
    const double r = Random::random();
    screenrotation = std::floor(r * 361);
  } else if (has({"rotate", "spin"})) {
    before();
    rotatespeed = rotatespeed == 0 ? 0.5 : 0;
  } else if (has({"disco"})) {
    before();
    disco = !disco;
  } else if (has({"game"})) {
    before();
    showhighscore = !showhighscore;
  } else if (has({"random"})) {
    before();
    randomrow();
  } else if (has({"shrink"})) {
    scalerow(0.5);
    after();
    shrink = !shrink;
  } else if (has({"grow", "big", "zoom"})) {
    scalerow(2);
    after();
    grow = !grow;
  } else if (has({"stuff", "junk", "blah", "something"})) {
    stuffrow();
    after();
  } else if (has({"move", "start"}) || is("go")) {
    moverow();
    after();
  } else if (has({"art"})) {
    before();
    art = !art;
  } else if (has({"scroll", "pan"})) {
    const std::string direction = Random::pickstring("up", "down", "left", "right");
    process(direction, false);
    after();
  } else if (has({"fall", "down", "gravity"})) {
    directionrow(0, 2);
    after();
  } else if (has({"up"})) {
    directionrow(0, -2);
    after();
  } else if (has({"left"})) {
    directionrow(-2, 0);
    after();
  } else if (has({"right"})) {
    directionrow(2, 0);
    after();
  } else if (has({"stop", "freeze"})) {
    stoprow();
    after();
  } else if (has({"slow"})) {
    slowrow();
    after();
  } else if (has({"fast"})) {
    fastrow();
    after();
  } else if (has({"circle"})) {
    circlerow("circle");
    after();
  } else if (has({"fire", "explode", "explosion"})) {
    for (int i = 0; i < 10; i++) makefireball();
    after();
  } else if (has({"scan"})) {
    scanrow();
    after();
  } else if (has({"line"})) {
    bandrow(2);
    after();
  } else if (has({"triangle"}) || is("tri")) {
    trianglerow();
    after();
  } else if (has({"stripe", "ribbon", "band"})) {
    bandrow(25);
    after();
  } else if (has({"box", "rectangle", "square"})) {
    boxrow();
    after();
  } else if (has({"hexagon"})) {
    circlerow("hexagon");
    after();
  } else if (has({"noise", "static"})) {
    noiserow();
    after();
  } else if (has({"gradient"})) {
    gradientrow();
    after();
  } else if (has({"pattern", "dot"})) {
    patternrow(command);
    after();
  } else if (has({"sky"})) {
    skyrow();
    after();
  } else if (has({"many", "more"})) {
    for (int i = 0; i < 10; i++) process(lastcommand, false);
    after();
  } else if (has({"hello"}) || is("hi")) {
    hellorow();
    after();
  } else if (has({"again"}) || is("yes")) {
    process(lastcommand, false);
    after();
  } else if (is("back") || is("no") || has({"less"})) {
    halverow();
    after();
  } else if (has({"help", "?"})) {
    before();
    showhelp = !showhelp;
  } else if (is("exhibitionmode")) {
    before();
    quitdisabled = !quitdisabled;
    quitdisabledmsg = 90;
  } else if (is("exit") || is("quit") || is("logout")) {
    if (!quitdisabled) {
      before();
      exitprocess(0);
      return;  // The process has ended; a stand-in that returns skips the tail too.
    }
  } else {
    wrongguess += 1;
    if (wrongguess >= 10) {
      wrongguess = 0;
      showhelp = !showhelp;
      helphide = 4;
    }
  }

  tail(command);
}

void Game::tail(const std::string& command) {
  if (helphide > 0) {
    helphide -= 1;
    if (helphide == 0) showhelp = false;
  }
  if (!S::isinstring(command, "many") && !S::isinstring(command, "more") &&
      !S::isinstring(command, "again") && !S::isinstring(command, "yes")) {
    lastcommand = command;
  }
}

void Game::backgroundrow(int colour) {
  destroygradient();
  bgcol = colour;
}

void Game::colourmap(const std::function<int(int)>& map) {
  const std::size_t count = objects.size();
  for (std::size_t i = 0; i < count; i++) {
    objects[i].col = map(objects[i].col);
    objects[i].col2 = map(objects[i].col2);
  }
}

void Game::resetrow() {
  objects = std::vector<Thing>{};
  showhelp = false;
  scream = false;
  bleed = false;
  shrink = false;
  grow = false;
  disco = false;
  mirror = false;
  reflect = false;
  spooky = false;
  fill = false;
  art = false;
  showhighscore = false;
  rotatespeed = 0;
  screenrotation = 0;
  bgcol = BLACK;
  if (playmusic) {
    Music::stop();
    playmusic = false;
  }
}

void Game::randomrow() {
  if (objects.size() <= 2) {
    process("junk", false);
    return;
  }
  // Words that would only show the help or the score, undo the picture or repeat "random".
  static const char* const excluded[] = {"help", "art",  "game",    "less",  "no",
                                         "more", "many", "restart", "reset", "bye"};
  const auto isexcluded = [](const std::string& word) {
    for (const char* e : excluded) {
      if (word == e) return true;
    }
    return false;
  };
  std::string candidate = "help";
  int passes = 0;
  while (isexcluded(candidate)) {
    if (passes == RANDOM_CANDIDATE_PASSES || wordlist.empty()) {
      // The generator gives nothing usable (or there is nothing to pick from): make shapes,
      // as with an almost empty screen.
      candidate = "junk";
      break;
    }
    passes++;
    const int index = randomwhole(static_cast<double>(wordlist.size()));
    candidate = wordlist[std::clamp(index, 0, static_cast<int>(wordlist.size()) - 1)];
  }
  process(candidate, false);
}

void Game::stuffrow() {
  for (int i = 0; i < 5; i++) {
    const std::string shape = Random::pickstring("circle", "hexagon", "box", "stripe");
    process(shape, false);
  }
}

void Game::halverow() {
  const int n = Convert::toint(objects.size() * 0.5);
  while (static_cast<int>(objects.size()) > n && !objects.empty()) objects.pop_back();
}

void Game::circlerow(const std::string& kind) {
  blankobject();
  const int i = z;
  objects[i].type = kind;
  objects[i].action = movement();
  const double rx = Random::random();
  objects[i].x = rx * Gfx::screenwidth;
  const double ry = Random::random();
  objects[i].y = ry * Gfx::screenheight;
  objects[i].col = huecolour();
  objects[i].radius = randomwhole(196) + 5;
  if (kind == "hexagon") objects[i].rotation = randomwhole(7) - 3;
}

void Game::boxrow() {
  blankobject();
  Thing& box = objects[z];
  box.type = "box";
  box.action = "bounce";
  const double rx = Random::random();
  box.x = rx * Gfx::screenwidth;
  const double ry = Random::random();
  box.y = ry * Gfx::screenheight;
  const double rx2 = Random::random();
  box.x2 = rx2 * Gfx::screenwidth;
  const double ry2 = Random::random();
  box.y2 = ry2 * Gfx::screenheight;
  box.col = huecolour();
  box.radius = std::max(std::abs(box.y2 - box.y), std::abs(box.x2 - box.x));
}

void Game::trianglerow() {
  blankobject();
  Thing& tri = objects[z];
  tri.type = "triangle";
  tri.action = Random::pickstring("bounce", "none");
  for (auto [px, py] : {std::pair{&tri.x, &tri.y}, {&tri.x2, &tri.y2}, {&tri.x3, &tri.y3}}) {
    const double rx = Random::random();
    *px = rx * Gfx::screenwidth;
    const double ry = Random::random();
    *py = ry * Gfx::screenheight;
  }
  tri.col = huecolour();
  tri.radius = 50;
  tri.radius = std::max(tri.radius, std::abs(tri.x - tri.x2));
  tri.radius = std::max(tri.radius, std::abs(tri.y - tri.y2));
  tri.radius = std::max(tri.radius, std::abs(tri.x2 - tri.x3));
  tri.radius = std::max(tri.radius, std::abs(tri.y2 - tri.y3));
}

void Game::bandrow(double thickness) {
  blankobject();
  Thing& band = objects[z];
  const double r = Random::random();
  if (r < 0.5) {
    band.type = "xstripe";
    band.action = "none";
    band.x = -halfwidth;
    const double ry = Random::random();
    band.y = ry * Gfx::screenheight;
    band.x2 = Gfx::screenwidth + width;
    band.y2 = band.y + thickness;
    band.vy = Random::pickint(-2, -1, 1, 2);
    band.vy2 = band.vy;
  } else {
    // Vertical bands start within the height, so in the left part of a wide screen.
    band.type = "ystripe";
    band.action = "none";
    const double rx = Random::random();
    band.x = rx * Gfx::screenheight;
    band.y = -halfheight;
    band.x2 = band.x + thickness;
    band.y2 = Gfx::screenheight + height;
    band.vx = Random::pickint(-2, -1, 1, 2);
    band.vx2 = band.vx;
  }
  band.col = huecolour();
  band.radius = 100;
}

void Game::hellorow() {
  blankobject();
  Thing& hello = objects[z];
  hello.type = "text";
  hello.action = "moving";
  const double rx = Random::random();
  hello.x = rx * Gfx::screenwidth;
  const double ry = Random::random();
  hello.y = ry * Gfx::screenheight;
  hello.col = huecolour();
  hello.text = "hello";
}

int Game::lastoftype(const std::string& kind) const {
  int found = -1;
  const int count = static_cast<int>(objects.size());
  for (int i = 0; i < count; i++) {
    if (objects[i].type == kind) found = i;
  }
  return found;
}

void Game::scanrow() {
  z = lastoftype("scanline");
  if (z == -1) {
    blankobject();
    objects[z].type = "scanline";
  } else {
    objects.erase(objects.begin() + z);
  }
}

void Game::noiserow() {
  if (objects.empty()) {
    blankobject();
    objects[z].type = "noise";
  } else if (objects.front().type == "noise") {
    objects.erase(objects.begin());
  } else {
    blankobject(false);
    objects[z].type = "noise";
  }
}

void Game::gradientrow() {
  destroygradient();
  z = lastoftype("gradient");
  if (z == -1) blankobject();
  Thing& gradient = objects[z];
  gradient.type = "gradient";
  gradient.col = huecolour();
  gradient.col2 = huecolour();
}

void Game::skyrow() {
  z = lastoftype("gradient");
  if (z == -1) blankobject();
  Thing& sky = objects[z];
  sky.type = "gradient";
  const int red = 128 + randomwhole(128);
  const int green = 128 + randomwhole(128);
  sky.col = Gfx::rgb(red, green, 255);
  const int red2 = randomwhole(129);
  const int green2 = randomwhole(129);
  sky.col2 = Gfx::rgb(red2, green2, 255);
}

void Game::patternrow(const std::string& command) {
  destroygradient();
  z = lastoftype("pattern");
  if (z == -1) blankobject();
  Thing& pattern = objects[z];
  pattern.type = "pattern";
  temp = randomwhole(361);
  pattern.col = S::isinstring(command, "dot") ? bgcol : Gfx::hsl(temp, 0.4, 0.35);
  pattern.col2 = Gfx::hsl((temp + 45) % 360, 0.4, 0.35);
}

void Game::moverow() {
  if (objects.empty()) process("something", false);
  const std::size_t count = objects.size();
  // A speed of 1 up to 3, either sign: the size drawn before the sign.
  const auto speed = [] {
    const double t = Random::random() * 2 + 1;
    const int s = Random::pickint(-1, 1);
    return s * t;
  };
  for (std::size_t i = 0; i < count; i++) {
    Thing& o = objects[i];
    o.action = "bounce";
    if (o.type == "xstripe") {
      o.action = "none";
      o.vy = speed();
      o.vx = o.vx2 = o.vx3 = o.vy3 = 0;
      o.vy2 = o.vy;
    } else if (o.type == "ystripe") {
      o.action = "none";
      o.vx = speed();
      o.vy = o.vy2 = o.vx3 = o.vy3 = 0;
      o.vx2 = o.vx;
    } else {
      for (double* v : {&o.vx, &o.vy, &o.vx2, &o.vy2, &o.vx3, &o.vy3}) *v = speed();
      o.rotation = randomwhole(4);
    }
  }
}

void Game::directionrow(double vx, double vy) {
  const std::size_t count = objects.size();
  for (std::size_t i = 0; i < count; i++) {
    Thing& o = objects[i];
    o.action = "falling";
    o.vx = o.vx2 = vx;
    o.vy = o.vy2 = vy;
    o.rotation = randomwhole(4);
  }
}

void Game::stoprow() {
  for (Thing& o : objects) {
    o.action = "none";
    o.vx = o.vy = o.vx2 = o.vy2 = o.vx3 = o.vy3 = 0;
    o.rotation = 0;
  }
  rotatespeed = 0;
  scream = false;
  shrink = false;
  grow = false;
  spooky = false;
  disco = false;
}

void Game::slowrow() {
  for (Thing& o : objects) {
    o.vx = o.vx * 0.5;
    o.vy = o.vy * 0.5;
    o.vx2 = o.vx * 0.5;
    o.vy2 = o.vy * 0.5;
    o.rotation = Convert::toint(o.rotation * 0.5);
    if (o.rotation < 0) o.rotation = 0;
  }
  rotatespeed = rotatespeed * 0.75;
}

void Game::fastrow() {
  for (Thing& o : objects) {
    o.vx = o.vx * 2;
    o.vy = o.vy * 2;
    o.vx2 = o.vx * 2;
    o.vy2 = o.vy * 2;
    o.rotation = o.rotation * 2;
  }
  rotatespeed = rotatespeed * 1.5;
}

void Game::scalerow(double k) {
  const double mx = Gfx::screenwidthmid;
  const double my = Gfx::screenheightmid;
  for (Thing& o : objects) {
    if (o.type != "box" && o.type != "triangle") continue;
    o.x = mx + (o.x - mx) * k;
    o.x2 = mx + (o.x2 - mx) * k;
    o.y = my + (o.y - my) * k;
    o.y2 = my + (o.y2 - my) * k;
  }
}

// --- The step: motion, drawing, composite, overlays ---

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "lanthorn/Text.h"

namespace {

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;
namespace Random = lanthorn::Random;
namespace Convert = lanthorn::Convert;
namespace Col = lanthorn::Col;

// Colour of every overlay text.
constexpr int OVERLAYCOLOUR = 0xCCCCCC;
// The credit line: it names the toy, centred at the top between the score line and the help
// line, clear of the exhibition-mode message at the bottom.
constexpr const char* CREDITTEXT = "QUORLEN - a toy for typed words";
// Idle steps before the picture starts to thin out, the wait before the first thinning and
// the steps between two thinnings.
constexpr int IDLESTEPS = 7200;
constexpr int FIRSTTHINNING = 60;
constexpr int THINNINGGAP = 30;

// floor(random × n) as a whole number: 0 to n − 1.
int randomwhole(int n) {
  return Convert::toint(std::floor(Random::random() * n));
}

// A speed of base to base + spread in size, either sign: the size is drawn before the sign.
double randomvelocity(double base, double spread) {
  const double size = base + Random::random() * spread;
  const int sign = Random::pickint(-1, 1);
  return size * sign;
}

// Carries a coordinate that has left [0, edge] by more than r round to the other side, together
// with the second point's coordinate.
void wrap(double& c, double& c2, double r, double edge) {
  if (c + r < 0) {
    c += edge + 2 * r;
    c2 += edge + 2 * r;
  } else if (c - r > edge) {
    c -= edge + 2 * r;
    c2 -= edge + 2 * r;
  }
}

// Turns a coordinate back at 0 and at edge (strict tests, each at most once).
void bounce(double& c, double& v, double edge) {
  if (c < 0) {
    v = -v;
    c += v;
  }
  if (c > edge) {
    v = -v;
    c += v;
  }
}

// n with a comma between groups of three digits, by the score line's rule (the leading group
// unpadded, at most two commas), for figures beyond 32 bits.
std::string widethousand(std::int64_t n) {
  const auto three = [](std::int64_t v) {
    std::string s = std::to_string(v);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
  };
  if (n < 1000) return std::to_string(n);
  if (n < 1000000) return std::to_string(n / 1000) + "," + three(n % 1000);
  const std::int64_t m = n / 1000;
  return std::to_string(m / 1000) + "," + three(m % 1000) + "," + three(n - m * 1000);
}

}  // namespace

void Game::update() {
  moveobjects();
  drawobjects();
  composite();
  overlays();
}

int Game::jitter() {
  return scream ? randomwhole(9) - 4 : 0;
}

void Game::moveobjects() {
  if (glowdir == 0) {
    glow += 1;
    if (glow >= 64) glowdir = 1;
  } else {
    glow -= 1;
    if (glow <= 0) glowdir = 0;
  }

  const std::size_t n = objects.size();
  for (std::size_t i = 0; i < n; i++) {
    Thing& t = objects[i];
    t.x += t.vx;
    t.y += t.vy;
    t.x2 += t.vx2;
    t.y2 += t.vy2;
    t.x3 += t.vx3;
    t.y3 += t.vy3;
    t.angle += t.rotation;
    if (t.angle < 0) t.angle += 360;
    if (t.angle >= 360) t.angle -= 360;

    double base = 0, spread = 0;
    if (t.action == "moving" || t.action == "bounce") {
      if (t.para <= 0) {
        t.para = 30 + randomwhole(61);
        base = 1;
        spread = 2;
      } else {
        t.para -= 1;
      }
    } else if (t.action == "movingfast") {
      if (t.para <= 0) {
        t.para = 180;
        base = 5;
        spread = 3;
      } else {
        t.para -= 1;
      }
    }
    if (base > 0) {
      t.vx = randomvelocity(base, spread);
      t.vy = randomvelocity(base, spread);
      t.vx2 = randomvelocity(base, spread);
      t.vy2 = randomvelocity(base, spread);
      t.vx3 = randomvelocity(base, spread);
      t.vy3 = randomvelocity(base, spread);
    }

    if (t.action == "bounce") {
      const double w = Gfx::screenwidth, h = Gfx::screenheight;
      bounce(t.x, t.vx, w);
      bounce(t.x2, t.vx2, w);
      bounce(t.x3, t.vx3, w);
      bounce(t.y, t.vy, h);
      bounce(t.y2, t.vy2, h);
      bounce(t.y3, t.vy3, h);
    }

    if (t.type == "particle" && std::abs(t.vx) < 1 && std::abs(t.vy) < 1) {
      t.vx = randomvelocity(5, 3);
      t.vy = randomvelocity(5, 3);
    }

    if (t.type != "xstripe") wrap(t.x, t.x2, t.radius, Gfx::screenwidth);
    if (t.type != "ystripe") wrap(t.y, t.y2, t.radius, Gfx::screenheight);
  }

  if (shrink) {
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count; i++) {
      Thing& t = objects[i];
      if (t.type == "particle") continue;
      t.radius -= 1;
      if (t.radius <= 0) t.radius = 50 + randomwhole(151);
    }
  }
  if (grow) {
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count; i++) {
      Thing& t = objects[i];
      if (t.type == "particle") continue;
      t.radius += 1;
      if (t.radius >= 250) t.radius = 5 + randomwhole(16);
    }
  }
}

void Game::drawobjects() {
  Gfx::drawtoimage("screen");
  Gfx::imagecolor(Col::WHITE);
  if (!bleed) Gfx::clearscreen(bgcol);

  const double w = Gfx::screenwidth, h = Gfx::screenheight;
  // Backgrounds first, whatever their place in the list; particles burn down.
  const std::size_t n = objects.size();
  for (std::size_t i = 0; i < n; i++) {
    Thing& t = objects[i];
    if (t.type == "gradient") {
      lerpr1 = Gfx::getred(t.col);
      lerpg1 = Gfx::getgreen(t.col);
      lerpb1 = Gfx::getblue(t.col);
      lerpr2 = Gfx::getred(t.col2);
      lerpg2 = Gfx::getgreen(t.col2);
      lerpb2 = Gfx::getblue(t.col2);
      for (int row = -halfheight; row < h + halfheight; row++) {
        temp = lerpcol(row / h);
        const int jx = jitter();
        const int jy = jitter();
        Gfx::fillbox(halfwidth - 40 + jx, halfheight + jy + row, w + 80, 1, temp);
      }
    } else if (t.type == "pattern") {
      const double ox = std::fmod(t.x, 20.0), oy = std::fmod(t.y, 20.0);
      for (int j = 0; j < 25; j++) {
        for (int i2 = 0; i2 < 40; i2++) Gfx::fillcircle(ox + 20 * i2, oy + 20 * j, 8, t.col2);
      }
    } else if (t.type == "particle") {
      t.radius -= 1;
    }
  }

  // Burnt-out particles leave the list, in one pass.
  std::erase_if(objects, [](const Thing& t) { return t.type == "particle" && t.radius <= 0; });

  const auto px = [this](double v) { return v + jitter() + halfwidth; };
  const auto py = [this](double v) { return v + jitter() + halfheight; };
  const std::size_t m = objects.size();
  for (std::size_t i = 0; i < m; i++) {
    // Nothing drawn here changes the list, so the reference stays good for the object.
    const Thing& t = objects[i];
    if (t.type == "text") {
      Text::setfont("default", 1);
      Text::align(Text::LEFT);
      const double x = px(t.x);
      const double y = py(t.y);
      Text::display(x, y, t.text, t.col);
    } else if (t.type == "particle") {
      const double x = px(t.x);
      const double y = py(t.y);
      const int k = std::clamp(Convert::toint(t.radius * 3), 0, int(firepal.size()) - 1);
      Gfx::fillcircle(x, y, t.radius / 3, firepal[std::size_t(k)], 0.7);
    } else if (t.type == "circle") {
      const double x = px(t.x);
      const double y = py(t.y);
      if (fill) {
        Gfx::fillcircle(x, y, t.radius, t.col, 0.7);
      } else {
        Gfx::drawcircle(x, y, t.radius, t.col);
      }
    } else if (t.type == "triangle") {
      const double x1 = px(t.x);
      const double y1 = py(t.y);
      const double x2 = px(t.x2);
      const double y2 = py(t.y2);
      const double x3 = px(t.x3);
      const double y3 = py(t.y3);
      if (fill) {
        Gfx::filltri(x1, y1, x2, y2, x3, y3, t.col, 0.7);
      } else {
        Gfx::drawtri(x1, y1, x2, y2, x3, y3, t.col);
      }
    } else if (t.type == "box" || t.type == "xstripe" || t.type == "ystripe") {
      // The corner and each term of the width and height get their own jitter.
      const double x = px(t.x);
      const double y = py(t.y);
      const double right = px(t.x2);
      const double left = px(t.x);
      const double bottom = py(t.y2);
      const double top = py(t.y);
      if (t.type != "box" || fill) {
        Gfx::fillbox(x, y, right - left, bottom - top, t.col, 0.7);
      } else {
        Gfx::drawbox(x, y, right - left, bottom - top, t.col);
      }
    } else if (t.type == "noise") {
      drawnoise();
    } else if (t.type == "hexagon") {
      const double x = px(t.x);
      const double y = py(t.y);
      const double a = t.angle * std::numbers::pi / 180;
      if (fill) {
        Gfx::fillhexagon(x, y, t.radius, a, t.col, 0.7);
      } else {
        Gfx::drawhexagon(x, y, t.radius, a, t.col);
      }
    }
  }
}

void Game::drawnoise() {
  // A 20 by 12 grid of 20-pixel cells over the visible area; a turned picture needs more
  // cells to cover its corners.
  const bool turned = screenrotation != 0;
  const int firstrow = turned ? -4 : 0, lastrow = turned ? 15 : 11;
  const int firstcol = turned ? -2 : 0, lastcol = turned ? 21 : 19;
  for (int r = firstrow; r <= lastrow; r++) {
    for (int c = firstcol; c <= lastcol; c++) {
      temp = randomwhole(256);
      const int jx = jitter();
      const int jy = jitter();
      const double alpha = Random::random() * 0.2;
      Gfx::fillbox(halfwidth + jx + 20 * c, halfheight + jy + 20 * r, 20, 20,
                   Gfx::rgb(temp, temp, temp), alpha);
    }
  }
}

void Game::composite() {
  const double hw = halfwidth, hh = halfheight;
  const bool throughbuffer = mirror || reflect;
  if (throughbuffer) {
    Gfx::drawtoimage("buffer");
  } else {
    Gfx::drawtoscreen();
  }

  if (disco) {
    const int hue = randomwhole(361);
    Gfx::imagecolor(Gfx::hsl(hue, 0.75, 0.75));
  }
  if (rotatespeed != 0) screenrotation = std::fmod(screenrotation + rotatespeed, 360.0);
  if (rotatespeed == 0 && screenrotation == 0) {
    Gfx::drawimage(-hw, -hh, "screen");
  } else {
    Gfx::rotation(screenrotation);
    Gfx::drawimage(-hw, -hh, "screen");
    Gfx::rotation(0);
  }

  if (throughbuffer) {
    Gfx::drawtoscreen();
    if (mirror && !reflect) {
      // Top to bottom: the lower half of the picture, then the same rows upside down.
      Gfx::rotation(0);
      Gfx::drawimage(0, -hh, "buffer");
      Gfx::rotation(180);
      Gfx::scale(-1, 1);
      Gfx::drawimage(0, hh, "buffer");
    } else if (reflect && !mirror) {
      // Left to right: the right half of the picture, then the same columns mirrored.
      Gfx::rotation(0);
      Gfx::drawimage(-hw, 0, "buffer");
      Gfx::rotation(180);
      Gfx::scale(1, -1);
      Gfx::drawimage(hw, 0, "buffer");
    } else {
      // Four ways: the lower right quarter of the picture in every quarter of the screen.
      Gfx::rotation(0);
      Gfx::drawimage(-hw, -hh, "buffer");
      Gfx::rotation(180);
      Gfx::scale(-1, 1);
      Gfx::drawimage(-hw, hh, "buffer");
      Gfx::rotation(0);
      Gfx::scale(1, 1);
      Gfx::rotation(180);
      Gfx::scale(1, -1);
      Gfx::drawimage(hw, -hh, "buffer");
      Gfx::rotation(0);
      Gfx::scale(-1, -1);
      Gfx::drawimage(hw, hh, "buffer");
    }
    Gfx::rotation(0);
    Gfx::scale(1, 1);
  }

  if (spooky) {
    // A half-transparent copy of the whole picture, turned by -4 to +4 degrees with the glow.
    Gfx::rotation(glow * 0.125 - 4);
    Gfx::imagealpha(0.5);
    Gfx::grabimagefromscreen("buffer", 0, 0);
    Gfx::drawimage(0, 0, "buffer");
    Gfx::imagealpha(1);
    Gfx::rotation(0);
  }

  Gfx::imagecolor(Col::WHITE);

  const int w = Gfx::screenwidth, h = Gfx::screenheight;
  const std::size_t n = objects.size();
  for (std::size_t i = 0; i < n; i++) {
    if (objects[i].type != "scanline") continue;
    for (int y = 0; y < h; y += 2) Gfx::fillbox(0, y, w, 1, bgcol);
  }
}

void Game::overlays() {
  const int w = Gfx::screenwidth, h = Gfx::screenheight;

  // The input line: an entry goes to the interpreter and ends any idling.
  Text::objectcount = [] { return int(Game::objects.size()); };
  Text::setfont("default", 2);
  Text::align(Text::CENTER);
  if (Text::input(Text::CENTER, Text::CENTER, "")) {
    process(Text::getinput());
    decaystate = 0;
    decay = 0;
  } else if (decaystate == 0) {
    decay += 1;
    if (decay > IDLESTEPS) {
      decaystate = 1;
      decay = FIRSTTHINNING;
    }
  } else {
    decay -= 1;
    if (decay <= 0) {
      process(objects.empty() ? "reset" : "less", false);
      decay = THINNINGGAP;
    }
  }

  if (art) {
    Gfx::fillbox(0, 0, w, 20, Col::BLACK);
    Gfx::fillbox(0, h - 20, w, 20, Col::BLACK);
    Gfx::fillbox(0, 0, 20, h, Col::BLACK);
    Gfx::fillbox(w - 20, 0, 20, h, Col::BLACK);
    Gfx::drawbox(20, 20, w - 40, h - 40, Col::WHITE);
  }

  if (showhelp) {
    if (helpdelay <= 0) {
      helpword = randomwhole(int(wordlist.size()));
      helpdelay = 10;
    } else {
      helpdelay -= 1;
    }
    Text::changesize(1);
    Text::align(Text::RIGHT);
    Text::display(w - 10, 5, "try \"" + wordlist[std::size_t(helpword)] + "\"", OVERLAYCOLOUR);
    Text::align(Text::CENTER);
    Text::changesize(2);
  }

  if (showhighscore) {
    // Shown as 500 a point; the product is taken in 64 bits so that a toy left idle for
    // months still shows its true figure.
    const std::int64_t shown = std::int64_t(score) * 500;
    const std::string figure =
        shown <= std::numeric_limits<int>::max() ? thousand(int(shown)) : widethousand(shown);
    Text::changesize(1);
    Text::align(Text::LEFT);
    Text::display(5, 5, "HIGHSCORE: " + figure, OVERLAYCOLOUR);
    Text::align(Text::CENTER);
    Text::changesize(2);
  }

  if (showcredits > 0) {
    showcredits -= 1;
    Text::changesize(1);
    Text::align(Text::LEFT);
    Text::display(Text::CENTER, 5, CREDITTEXT, OVERLAYCOLOUR);
    Text::align(Text::CENTER);
    Text::changesize(2);
  }

  if (quitdisabledmsg > 0) {
    quitdisabledmsg -= 1;
    Text::changesize(1);
    Text::align(Text::LEFT);
    Text::display(Text::CENTER, h - 12,
                  quitdisabled ? "exhibition mode enabled" : "exhibition mode disabled",
                  OVERLAYCOLOUR);
    Text::align(Text::CENTER);
    Text::changesize(2);
  }
}
