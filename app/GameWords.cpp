// The word interpreter with its command rows, and how the quit words end the process.

#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Core.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/S.h"

namespace Col = lanthorn::Col;
namespace Convert = lanthorn::Convert;
namespace Gfx = lanthorn::Gfx;
namespace Music = lanthorn::Music;
namespace Random = lanthorn::Random;
namespace S = lanthorn::S;

namespace {

// How many passes "random" makes at most looking for a word it may hand on; the generator
// gives a usable word within a few passes unless it is stuck.
constexpr int kRandomCandidatePasses = 1000;

// Counts one more call of process() running for as long as the call lasts, however it leaves.
class Nesting {
 public:
  // Raises the counter on entry, and the destructor lowers it however process() leaves, by the
  // early return after an exit or by an exception, so processdepth always counts the calls still
  // running.
  explicit Nesting(int& counter) : depth(counter) { ++depth; }
  ~Nesting() { --depth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  // A reference to the Game's processdepth, so a Nesting must not outlive the Game it counts for.
  int& depth;
};

}  // namespace

void Game::defaultexit(int status) {
  lanthorn::Core::exit(status);
}

// randomwhole(361) gives a hue from 0 to 360, so both ends of the hue circle can be drawn.
int Game::huecolour() {
  const int hue = randomwhole(361);
  return Gfx::hsl(hue, 0.5, 0.5);
}

// command is taken by value because it is lowercased and trimmed in place. The rows below are
// tried in order and the first match wins, so a word's place in the chain decides what a mixed
// word does.
void Game::process(std::string command, bool beep) {
  // A call made by no other call: a typed word (or the idle decay). The words a row hands on
  // (repeats, "random", composite words) run deeper.
  const Nesting nesting(processdepth);
  // The Nesting above has already counted this call, so the depth is 1 only in a call that no
  // other call of process() made.
  const bool outside = processdepth == 1;

  // Every call counts, nested ones included; the count wraps like any 32-bit integer.
  score = static_cast<int>(static_cast<unsigned>(score) + 1u);

  // Only the ASCII letters A to Z are lowered; every other byte, including letters outside ASCII,
  // stays as it was.
  for (char& c : command) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Trimming comes after lowercasing, and every test below sees the trimmed text, so "  Go "
  // matches is("go").
  command = S::trimspaces(command);

  // True when any of the words occurs anywhere inside command. For example, "skyline" contains
  // "line", and that row comes before "sky", so it draws a thin band.
  const auto has = [&command](std::initializer_list<const char*> words) {
    for (const char* word : words) {
      if (S::isinstring(command, word)) return true;
    }
    return false;
  };
  // An exact match, used for short words such as "go", "hi", "tri", "boo" and "no" that has()
  // would also find inside longer words.
  const auto is = [&command](const char* word) { return command == word; };
  // Beeps only when beep is true; the nested calls of composite words pass false, so one typed
  // word gives one beep.
  const auto before = [&] {
    if (beep) Game::beep();
  };
  // The same beep under a second name: whether a word beeps before or after its own random
  // draws fixes the random sequence, since the beep takes a draw of its own.
  const auto after = before;

  if (has({"credit"})) {
    before();
    showcredits = 120;
  } else if (has({"red"})) {
    backgroundrow(Gfx::rgb(160, 32, 32));
    after();
  } else if (has({"green"})) {
    backgroundrow(Col::GREEN);
    after();
  } else if (has({"blue"})) {
    backgroundrow(Col::BLUE);
    after();
  } else if (has({"yellow"})) {
    backgroundrow(Col::YELLOW);
    after();
  } else if (has({"purple"})) {
    backgroundrow(Gfx::rgb(160, 16, 160));
    after();
  } else if (has({"white"})) {
    backgroundrow(Col::WHITE);
    after();
  } else if (has({"black"})) {
    backgroundrow(Col::BLACK);
    after();
  } else if (has({"cyan"})) {
    backgroundrow(Col::LIGHTBLUE);
    after();
  } else if (has({"pink"})) {
    backgroundrow(Col::PINK);
    after();
  } else if (has({"brown"})) {
    backgroundrow(Col::BROWN);
    after();
  } else if (has({"orange"})) {
    backgroundrow(Col::ORANGE);
    after();
  } else if (has({"invert"})) {
    // Each channel is flipped: rgb(160, 32, 32) becomes rgb(95, 223, 223).
    const auto invert = [](int c) {
      return Gfx::rgb(255 - Gfx::getred(c), 255 - Gfx::getgreen(c), 255 - Gfx::getblue(c));
    };
    bgcol = invert(bgcol);
    colourmap(invert);
    after();
  } else if (has({"mono", "gray", "grey"})) {
    bgcol = Col::BLACK;
    colourmap([](int c) {
      const int v = Convert::toint((Gfx::getred(c) + Gfx::getgreen(c) + Gfx::getblue(c)) / 3.0);
      return Gfx::rgb(v, v, v);
    });
    after();
  } else if (has({"color", "colour"})) {
    // One draw sets the background hue, then colourmap calls huecolour twice for each object (col,
    // then col2), in list order.
    const int hue = randomwhole(361);
    bgcol = Gfx::hsl(hue, 0.3, 0.3);
    colourmap([this](int) { return huecolour(); });
    after();
  } else if (has({"hue"})) {
    // Turns the hue by 60 degrees and wraps it, so a hue of 330 becomes 30.
    const auto turn = [](int c) {
      return Gfx::hsl((Gfx::gethue(c) + 60) % 360, Gfx::getsaturation(c), Gfx::getlightness(c));
    };
    bgcol = turn(bgcol);
    colourmap(turn);
    after();
  } else if (has({"dark"})) {
    // Lightness is scaled by 0.75, so 0.5 becomes 0.375.
    const auto darken = [](int c) {
      return Gfx::hsl(Gfx::gethue(c), Gfx::getsaturation(c),
                      std::max(0.0, Gfx::getlightness(c) * 0.75));
    };
    bgcol = darken(bgcol);
    colourmap(darken);
    after();
  } else if (has({"bright", "light"})) {
    // Lightness is scaled by 1.25 and capped, so 0.9 gives 1.125, which is held at 1.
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
    // The music toggles without a beep, whatever beep says.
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
    // The draw comes after the beep; it gives a whole angle from 0 to 360.
    const double r = Random::random();
    screenrotation = std::floor(r * 361);
  } else if (has({"rotate", "spin"})) {
    before();
    // Any speed that is not zero, including one changed by "slow" or "fast", goes back to 0.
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
    // Box and triangle points move halfway toward the middle once, then the shrink flag flips so
    // moveobjects keeps shrinking radii.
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
    // The nested call's tail stores the direction in lastcommand, but this call's tail then
    // overwrites it with the scroll word, so "again" scrolls with a new random direction.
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
    // Each call appends one particle, so this adds ten.
    for (int i = 0; i < 10; i++) makefireball();
    after();
  } else if (has({"scan"})) {
    scanrow();
    after();
  } else if (has({"line"})) {
    // "line" makes a 2-pixel band; "stripe", "ribbon" and "band" make a 25-pixel band.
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
    // The tail never stores a word containing "many", "more", "again" or "yes", so lastcommand is
    // never one of these repeat words.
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
    // Only the word typed on its own turns the lock over. A repeat ("again", "yes", "many",
    // "more") or a word drawn by "random" must not open a kiosk its owner has locked, nor lock
    // one; it shows the message of the mode that holds.
    if (outside) quitdisabled = !quitdisabled;
    quitdisabledmsg = 90;
  } else if (is("exit") || is("quit") || is("logout")) {
    // While the lock is on, a quit word does nothing here, but it still runs the tail and becomes
    // lastcommand.
    if (!quitdisabled) {
      before();
      exitprocess(0);
      return;  // The process has ended; a stand-in that returns skips the tail too.
    }
  } else {
    // An unknown word is counted; the tenth one flips the help line and sets helphide to 4. The
    // tail takes the first step of that count at once, so three further calls hide the help again.
    wrongguess += 1;
    if (wrongguess >= 10) {
      wrongguess = 0;
      showhelp = !showhelp;
      helphide = 4;
    }
  }

  // Every call reaches the tail except the one that returns after exitprocess.
  tail(command);
}

void Game::tail(const std::string& command) {
  if (helphide > 0) {
    helphide -= 1;
    if (helphide == 0) showhelp = false;
  }
  // The normalised word is remembered unless it holds a repeat word; "more circles" therefore
  // leaves lastcommand unchanged.
  if (!S::isinstring(command, "many") && !S::isinstring(command, "more") &&
      !S::isinstring(command, "again") && !S::isinstring(command, "yes")) {
    lastcommand = command;
  }
}

// Only the last gradient or pattern is removed, so the flat colour shows unless an earlier one
// remains in the list.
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
  // The list is replaced with a new vector, which is why the header tells callers to hold indices,
  // not references.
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
  bgcol = Col::BLACK;
  // Music is stopped only when it is playing, and the flag is cleared with it.
  if (playmusic) {
    Music::stop();
    playmusic = false;
  }
}

void Game::randomrow() {
  // With two objects or fewer, "junk" adds five shapes instead of drawing a word.
  if (objects.size() <= 2) {
    process("junk", false);
    return;
  }
  // Words that would only show the help or the score, undo the picture or repeat "random".
  static const char* const kExcluded[] = {"help", "art",  "game",    "less",  "no",
                                          "more", "many", "restart", "reset", "bye"};
  const auto isexcluded = [](const std::string& word) {
    for (const char* e : kExcluded) {
      if (word == e) return true;
    }
    return false;
  };
  // The loop starts from a word on the excluded list, so at least one word is always drawn.
  std::string candidate = "help";
  int passes = 0;
  while (isexcluded(candidate)) {
    // After 1000 passes, or with an empty word list, the search falls back to "junk".
    if (passes == kRandomCandidatePasses || wordlist.empty()) {
      // The generator gives nothing usable (or there is nothing to pick from): make shapes,
      // as with an almost empty screen.
      candidate = "junk";
      break;
    }
    passes++;
    const int index = randomwhole(static_cast<double>(wordlist.size()));
    // The clamp keeps the index between 0 and size − 1, whatever randomwhole returns.
    candidate = wordlist[std::clamp(index, 0, static_cast<int>(wordlist.size()) - 1)];
  }
  process(candidate, false);
}

void Game::stuffrow() {
  // Five nested calls; each one raises the score and stores its own shape in lastcommand, until
  // this call's tail writes "stuff".
  for (int i = 0; i < 5; i++) {
    const std::string shape = Random::pickstring("circle", "hexagon", "box", "stripe");
    process(shape, false);
  }
}

void Game::halverow() {
  // Objects are removed from the end, newest first, until at most n remain; 6 objects keep 3.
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
  // The radius is 5 to 200. A hexagon also turns by −3 to 3 degrees each step.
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
  // The radius is the larger side, which wrap() uses as the margin a box must fully pass before it
  // moves to the other side.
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
  // The wrap margin is at least 50, and grows to the largest of the four spans measured here.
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
  // Half the bands are horizontal: they reach from −halfwidth to past the right edge and drift up
  // or down by 1 or 2 pixels a step; moveobjects never wraps them across.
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
  // The wrap margin of 100 lets a band leave the screen before it reappears on the other side.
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
  // A "text" object is drawn on the text path in drawobjects, which makes that step draw "screen"
  // whole.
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
  // Toggles: the last scanline object is removed if there is one, otherwise one is appended.
  // composite() draws the lines once for each scanline object.
  z = lastoftype("scanline");
  if (z == -1) {
    blankobject();
    objects[z].type = "scanline";
  } else {
    objects.erase(objects.begin() + z);
  }
}

void Game::noiserow() {
  // The noise object is kept at the front so it is drawn under every other object. A noise object
  // elsewhere in the list is left alone, and a new one is put in front.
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
  // Removes the last gradient or pattern first; if another gradient is still in the list, it is
  // reused, otherwise a new one is appended.
  destroygradient();
  z = lastoftype("gradient");
  if (z == -1) blankobject();
  Thing& gradient = objects[z];
  gradient.type = "gradient";
  gradient.col = huecolour();
  gradient.col2 = huecolour();
}

void Game::skyrow() {
  // The sky reuses the last gradient and leaves any pattern in place. Its top colour has red and
  // green from 128 to 255, the bottom from 0 to 128, and both keep blue at 255.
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
  // drawobjects draws a pattern's dots in col2, whose hue is 45 degrees on from temp: 330 gives
  // 15.
  pattern.col = S::isinstring(command, "dot") ? bgcol : Gfx::hsl(temp, 0.4, 0.35);
  pattern.col2 = Gfx::hsl((temp + 45) % 360, 0.4, 0.35);
}

void Game::moverow() {
  // An empty list first gets five shapes; count is taken after, so the new shapes move too.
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
    // Stripes get action "none", so moveobjects never renews their speed; each moves only across
    // its length, both points together.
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
      // The spin is 0 to 3 degrees per step.
      o.rotation = randomwhole(4);
    }
  }
}

void Game::directionrow(double vx, double vy) {
  const std::size_t count = objects.size();
  for (std::size_t i = 0; i < count; i++) {
    Thing& o = objects[i];
    // moveobjects never renews the speed of "falling" objects, so they keep this velocity; the
    // third point keeps its own.
    o.action = "falling";
    o.vx = o.vx2 = vx;
    o.vy = o.vy2 = vy;
    o.rotation = randomwhole(4);
  }
}

void Game::stoprow() {
  for (Thing& o : objects) {
    o.action = "none";
    // Stop also ends every motion effect: spin, scream, shrink, grow, ghost and disco.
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
  // The spin speed shrinks by a quarter: 0.5 becomes 0.375.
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
  // The spin speed rises by half: 0.5 becomes 0.75.
  rotatespeed = rotatespeed * 1.5;
}

void Game::scalerow(double k) {
  // Each point moves along its line to the screen middle by the factor k: with a middle of 400, x
  // = 500 and k = 0.5 give 450. The third point and the radius stay as they are.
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
