// One step of the toy: motion, drawing into "screen", composite, and the overlays.

#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "lanthorn/Text.h"

namespace Col = lanthorn::Col;
namespace Convert = lanthorn::Convert;
namespace Gfx = lanthorn::Gfx;
namespace Random = lanthorn::Random;
namespace Text = lanthorn::Text;

namespace {

// Colour of every overlay text.
constexpr int kOverlayColour = 0xCCCCCC;
// The credit line: it names the toy, centred on a row of its own under the score line and the
// help line (which between them can fill the top row of a narrow screen), inside the art frame
// and far from the exhibition-mode message at the bottom.
constexpr const char* kCreditText = "QUORLEN - a toy for typed words";
constexpr int kCreditY = 24;
// Idle steps before the picture starts to thin out, the wait before the first thinning and
// the steps between two thinnings.
constexpr int kIdleSteps = 7200;
constexpr int kFirstThinning = 60;
constexpr int kThinningGap = 30;

// One line of the small overlay text, then the input line's size and alignment back.
void overlaytext(int alignment, double x, double y, const std::string& text) {
  Text::changesize(1);
  Text::align(alignment);
  Text::display(x, y, text, kOverlayColour);
  Text::align(Text::CENTER);
  Text::changesize(2);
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

void Game::drawscreencall(const ScreenCall& c) {
  const double* v = c.v;
  switch (c.kind) {
    case ScreenCall::FillBox:
      Gfx::fillbox(v[0], v[1], v[2], v[3], c.col, c.alpha);
      break;
    case ScreenCall::DrawBox:
      Gfx::drawbox(v[0], v[1], v[2], v[3], c.col, c.alpha);
      break;
    case ScreenCall::FillCircle:
      Gfx::fillcircle(v[0], v[1], v[2], c.col, c.alpha);
      break;
    case ScreenCall::DrawCircle:
      Gfx::drawcircle(v[0], v[1], v[2], c.col, c.alpha);
      break;
    case ScreenCall::FillTri:
      Gfx::filltri(v[0], v[1], v[2], v[3], v[4], v[5], c.col, c.alpha);
      break;
    case ScreenCall::DrawTri:
      Gfx::drawtri(v[0], v[1], v[2], v[3], v[4], v[5], c.col, c.alpha);
      break;
    case ScreenCall::FillHex:
      Gfx::fillhexagon(v[0], v[1], v[2], v[3], c.col, c.alpha);
      break;
    case ScreenCall::DrawHex:
      Gfx::drawhexagon(v[0], v[1], v[2], v[3], c.col, c.alpha);
      break;
    case ScreenCall::Text:
      Text::setfont("default", 1);
      Text::align(Text::LEFT);
      Text::display(v[0], v[1], c.text, c.col);
      break;
  }
}

void Game::toscreen(const ScreenCall& call) {
  if (screenpart) screencalls.push_back(call);
  if (!screenskip) drawscreencall(call);
}

void Game::drawobjects() {
  Gfx::drawtoimage("screen");
  Gfx::imagecolor(Col::WHITE);
  // "screen" is kept from the last step, which drew it in part: first the whole of it.
  if (bleed && screenpart) {
    Gfx::clearscreen(screenbg);
    for (const ScreenCall& c : screencalls) drawscreencall(c);
  }
  // Text is drawn whole, and its drawing changes what the text module keeps; the mirror effects
  // keep parts of "buffer" from one step to the next, and the ghost copy grabs the picture into
  // "buffer" in every step, a catch-up step too (where it stays when the ghost is turned off):
  // a step with any of them draws "screen" whole.
  const bool turned = rotatespeed != 0 || screenrotation != 0;
  const bool texts =
      std::any_of(objects.begin(), objects.end(), [](const Thing& t) { return t.type == "text"; });
  const bool whole = bleed || texts || mirror || reflect || spooky;
  screenskip = !whole && Gfx::skiprender;
  const bool middle = !whole && !turned && !screenskip;
  screenpart = screenskip || middle;
  screencalls.clear();
  screenbg = bgcol;
  if (!bleed && !screenskip) Gfx::clearscreen(bgcol);
  // Shapes drawn only where the picture shows them, until the objects are drawn.
  struct MiddleOnly {
    MiddleOnly(bool on, int x, int y) {
      if (on) Gfx::clipshapes(x, y, Gfx::screenwidth, Gfx::screenheight);
    }
    ~MiddleOnly() { Gfx::noclipshapes(); }
    MiddleOnly(const MiddleOnly&) = delete;
    MiddleOnly& operator=(const MiddleOnly&) = delete;
  };
  const MiddleOnly only(middle, halfwidth, halfheight);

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
        toscreen({ScreenCall::FillBox,
                  {halfwidth - 40.0 + jx, double(halfheight + jy + row), w + 80, 1},
                  temp,
                  1.0,
                  {}});
      }
    } else if (t.type == "pattern") {
      const double ox = std::fmod(t.x, 20.0), oy = std::fmod(t.y, 20.0);
      for (int j = 0; j < 25; j++) {
        for (int i2 = 0; i2 < 40; i2++) {
          toscreen({ScreenCall::FillCircle, {ox + 20 * i2, oy + 20 * j, 8}, t.col2, 1.0, {}});
        }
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
      toscreen({ScreenCall::Text, {x, y}, t.col, 1.0, t.text});
    } else if (t.type == "particle") {
      const double x = px(t.x);
      const double y = py(t.y);
      const int k = std::clamp(Convert::toint(t.radius * 3), 0, int(firepal.size()) - 1);
      toscreen({ScreenCall::FillCircle, {x, y, t.radius / 3}, firepal[std::size_t(k)], 0.7, {}});
    } else if (t.type == "circle") {
      const double x = px(t.x);
      const double y = py(t.y);
      if (fill) {
        toscreen({ScreenCall::FillCircle, {x, y, t.radius}, t.col, 0.7, {}});
      } else {
        toscreen({ScreenCall::DrawCircle, {x, y, t.radius}, t.col, 1.0, {}});
      }
    } else if (t.type == "triangle") {
      const double x1 = px(t.x);
      const double y1 = py(t.y);
      const double x2 = px(t.x2);
      const double y2 = py(t.y2);
      const double x3 = px(t.x3);
      const double y3 = py(t.y3);
      if (fill) {
        toscreen({ScreenCall::FillTri, {x1, y1, x2, y2, x3, y3}, t.col, 0.7, {}});
      } else {
        toscreen({ScreenCall::DrawTri, {x1, y1, x2, y2, x3, y3}, t.col, 1.0, {}});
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
        toscreen({ScreenCall::FillBox, {x, y, right - left, bottom - top}, t.col, 0.7, {}});
      } else {
        toscreen({ScreenCall::DrawBox, {x, y, right - left, bottom - top}, t.col, 1.0, {}});
      }
    } else if (t.type == "noise") {
      drawnoise();
    } else if (t.type == "hexagon") {
      const double x = px(t.x);
      const double y = py(t.y);
      const double a = t.angle * std::numbers::pi / 180;
      if (fill) {
        toscreen({ScreenCall::FillHex, {x, y, t.radius, a}, t.col, 0.7, {}});
      } else {
        toscreen({ScreenCall::DrawHex, {x, y, t.radius, a}, t.col, 1.0, {}});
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
      toscreen({ScreenCall::FillBox,
                {double(halfwidth + jx + 20 * c), double(halfheight + jy + 20 * r), 20, 20},
                Gfx::rgb(temp, temp, temp),
                alpha,
                {}});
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
    if (decay > kIdleSteps) {
      decaystate = 1;
      decay = kFirstThinning;
    }
  } else {
    decay -= 1;
    if (decay <= 0) {
      process(objects.empty() ? "reset" : "less", false);
      decay = kThinningGap;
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
    overlaytext(Text::RIGHT, w - 10, 5, "try \"" + wordlist[std::size_t(helpword)] + "\"");
  }

  if (showhighscore) {
    // Shown as 500 a point; the product is taken in 64 bits so that a toy left idle for
    // months still shows its true figure.
    const std::int64_t shown = std::int64_t(score) * 500;
    overlaytext(Text::LEFT, 5, 5, "HIGHSCORE: " + thousand(shown));
  }

  if (showcredits > 0) {
    showcredits -= 1;
    overlaytext(Text::LEFT, Text::CENTER, kCreditY, kCreditText);
  }

  if (quitdisabledmsg > 0) {
    quitdisabledmsg -= 1;
    overlaytext(Text::LEFT, Text::CENTER, h - 12,
                quitdisabled ? "exhibition mode enabled" : "exhibition mode disabled");
  }
}
