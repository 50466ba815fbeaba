// A surface's dirty box and the box of its changes, for every kind of draw: each draw is made on
// a tracked surface and on an untracked twin (every pixel counts as dirty there, as a plain
// clear and copy would take it), and the two must stay equal pixel for pixel through the draw,
// through a clear of the whole surface and through a copy onto another surface. Then fills and
// copies of parts of a surface, each edge before, on and past each edge of the dirty box, against
// the twin and against the pixels worked out one by one. Then the toy itself, tracked and
// untracked, through a seeded sequence of words.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/ImageDecoder.h"
#include "platform/Lib.h"
#include "platform/Shape.h"
#include "platform/TextField.h"
#include "platform/Trace.h"
#include "tests/support/Headless.h"
#include "tests/support/TempAssets.h"

using platform::BitmapData;
using platform::PixelBox;

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

bool samePixels(const BitmapData& a, const BitmapData& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  const size_t n = size_t(a.width()) * size_t(a.height());
  return std::equal(a.pixels(), a.pixels() + n, b.pixels());
}

// Every pixel outside the dirty box has the settled colour.
::testing::AssertionResult settledOutsideDirty(const BitmapData& b) {
  const PixelBox& d = b.dirty();
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1) continue;
      if (b.getPixel32(x, y) != b.settledColour()) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << b.getPixel32(x, y)
               << " outside the dirty box, settled " << b.settledColour();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel that differs from `before` lies in the box.
::testing::AssertionResult changesWithin(const BitmapData& before, const BitmapData& after,
                                         const PixelBox& box) {
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.getPixel32(x, y) == after.getPixel32(x, y)) continue;
      if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) continue;
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") changed outside the box of changes";
    }
  }
  return ::testing::AssertionSuccess();
}

// A source picture: a settled background with a patch of colour, some pixels half clear.
std::shared_ptr<BitmapData> patch(bool transparent, uint32_t background, PixelBox box) {
  auto b = std::make_shared<BitmapData>(kWidth, kHeight, transparent, background);
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      b->setPixel32(x, y, ((x + y) % 3 == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(x * 5 + y));
    }
  }
  return b;
}

class DirtyBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.addLink("data/fonts/sans/sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    assets.load();
    font = platform::Assets::getFont("data/fonts/sans/sans.ttf");
    ASSERT_TRUE(font);
  }

  testsupport::TempAssets assets;
  platform::FontPtr font;
};

struct DrawCase {
  const char* name;
  std::function<void(BitmapData&)> draw;
  // The dirty box the draw must leave on a surface that was settled; with `exact` off, a box the
  // dirty box must lie in.
  PixelBox expected;
  bool exact;
};

TEST_F(DirtyBoxTest, EveryKindOfDrawKeepsTheSurfaceEqualToAnUntrackedOne) {
  const auto opaqueSource = patch(false, 0x102030, {10, 5, 20, 12});
  const auto clearSource = patch(true, 0, {30, 20, 40, 30});
  const auto tintedSource = patch(true, 0x40FFFFFF, {2, 2, 6, 6});

  platform::Matrix turned;
  turned.translate(-kWidth / 2.0, -kHeight / 2.0);
  turned.rotate(0.5);
  turned.scale(0.5, 0.75);
  turned.translate(kWidth / 2.0 + 3.25, kHeight / 2.0 - 1.5);
  platform::ColorTransform faded;
  faded.alphaMultiplier = 0.5;
  faded.redMultiplier = 0.25;

  platform::Shape shape;
  platform::TextField text;
  text.embedFonts = true;
  text.setDefaultTextFormat(platform::TextFormat(font->fontName, 12, 0xFFEE00, false));
  text.setWidth(40);
  text.setHeight(20);
  text.setText("dirty");

  auto drawShape = [&](std::function<void(platform::Graphics&)> path, double x, double y) {
    return [&shape, path, x, y](BitmapData& b) {
      shape.graphics.clear();
      path(shape.graphics);
      platform::Matrix m;
      m.translate(x, y);
      b.draw(shape, &m);
    };
  };

  const std::vector<DrawCase> cases = {
      {"fillRect inside",
       [](BitmapData& b) {
         b.fillRect({3, 4, 5, 6}, 0xFF00FF00);
       },
       {3, 4, 8, 10},
       true},
      {"fillRect over an edge",
       [](BitmapData& b) {
         b.fillRect({-3, 28, 10, 10}, 0x8000FF00);
       },
       {0, 28, 7, 32},
       true},
      {"fillRect of the settled colour",
       [](BitmapData& b) {
         b.fillRect({3, 4, 5, 6}, b.settledColour());
       },
       {},
       true},
      {"setPixel32", [](BitmapData& b) { b.setPixel32(47, 0, 0x12345678); }, {47, 0, 48, 1}, true},
      {"blendPixel",
       [](BitmapData& b) { b.blendPixel(5, 31, 0xFFFF0000, 0.5); },
       {5, 31, 6, 32},
       true},
      {"copyPixels of an opaque patch",
       [&](BitmapData& b) {
         b.copyPixels(*opaqueSource, {8, 4, 20, 10}, {1, 2});
       },
       {1, 2, 21, 12},
       true},
      {"copyPixels of a clear picture's patch, merged",
       [&](BitmapData& b) {
         b.copyPixels(*clearSource, clearSource->rect(), {-25, -18}, true);
       },
       {5, 2, 15, 12},
       true},
      {"copyPixels over the whole surface",
       [&](BitmapData& b) {
         b.copyPixels(*opaqueSource, opaqueSource->rect(), {0, 0});
       },
       {10, 5, 20, 12},
       true},
      {"copyPixels within the surface",
       [](BitmapData& b) {
         b.setPixel32(1, 1, 0xFFABCDEF);
         b.copyPixels(b, {0, 0, 4, 4}, {2, 1});
       },
       {1, 1, 6, 5},
       true},
      {"draw through a matrix",
       [&](BitmapData& b) { b.draw(*clearSource, &turned); },
       {0, 0, kWidth, kHeight},
       false},
      {"draw with a colour transform, smoothed",
       [&](BitmapData& b) { b.draw(*tintedSource, &turned, &faded, true); },
       {0, 0, kWidth, kHeight},
       false},
      {"fillcircle",
       drawShape(
           [](platform::Graphics& g) {
             g.beginFill(0xFF0000, 0.7);
             g.drawCircle(0, 0, 5.5);
             g.endFill();
           },
           20.25, 12.5),
       {13, 5, 28, 20},
       false},
      {"drawcircle, large and clipped",
       drawShape(
           [](platform::Graphics& g) {
             g.lineStyle(2, 0x00FF00, 1);
             g.drawCircle(0, 0, 30);
           },
           40, 10),
       {8, 0, kWidth, kHeight},
       false},
      {"fillbox on whole pixels",
       drawShape(
           [](platform::Graphics& g) {
             g.beginFill(0x0000FF, 0.7);
             g.lineTo(6, 0);
             g.lineTo(6, 3);
             g.lineTo(0, 3);
             g.lineTo(0, 0);
             g.endFill();
           },
           30, 20),
       {30, 20, 36, 23},
       true},
      {"drawline",
       drawShape(
           [](platform::Graphics& g) {
             g.lineStyle(1, 0xFFFFFF, 1);
             g.moveTo(2.5, 3.5);
             g.lineTo(40.5, 9.5);
           },
           0, 0),
       {0, 1, 43, 12},
       false},
      {"filltri",
       drawShape(
           [](platform::Graphics& g) {
             g.beginFill(0xFF00FF, 0.7);
             g.lineTo(0, 0);
             g.lineTo(12.5, 3);
             g.lineTo(4, 9.75);
             g.lineTo(0, 0);
             g.endFill();
           },
           7.5, 15.25),
       {6, 14, 22, 27},
       false},
      {"a TrueType text",
       [&](BitmapData& b) {
         platform::Matrix m;
         m.translate(4, 6);
         b.draw(text, &m);
       },
       {4, 6, 44, 26},
       false},
      {"thresholdEquals of the settled colour",
       [](BitmapData& b) {
         b.setPixel32(3, 3, 0xFF445566);
         b.thresholdEquals(b.settledColour(), 0xFF0000FF);
       },
       {3, 3, 4, 4},
       true},
  };

  for (const bool transparent : {false, true}) {
    for (const DrawCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (transparent ? ", transparent target" : ", opaque target"));
      const uint32_t settled = transparent ? 0x00000000u : 0xFF000000u;
      BitmapData tracked(kWidth, kHeight, transparent, settled);
      BitmapData plain(kWidth, kHeight, transparent, settled);
      plain.setTracking(false);
      // Drawn on and cleared once first: the dirty box is empty again after a whole clear.
      for (BitmapData* b : {&tracked, &plain}) {
        b->fillRect({2, 2, 9, 9}, 0xFF808080);
        b->fillRect(b->rect(), settled);
      }
      ASSERT_TRUE(tracked.dirty().empty());
      tracked.takeChanges();
      const BitmapData before = tracked;

      c.draw(tracked);
      c.draw(plain);
      ASSERT_TRUE(samePixels(tracked, plain));
      EXPECT_TRUE(settledOutsideDirty(tracked));
      EXPECT_TRUE(changesWithin(before, tracked, tracked.takeChanges()));
      if (c.exact) {
        EXPECT_EQ(tracked.dirty(), c.expected)
            << tracked.dirty().x0 << "," << tracked.dirty().y0 << " - " << tracked.dirty().x1 << ","
            << tracked.dirty().y1;
      } else {
        EXPECT_TRUE(c.expected.contains(tracked.dirty()))
            << tracked.dirty().x0 << "," << tracked.dirty().y0 << " - " << tracked.dirty().x1 << ","
            << tracked.dirty().y1;
      }

      // Copied onto a picture settled alike and onto one settled otherwise, then cleared.
      for (const uint32_t under : {settled, 0xFF112233u}) {
        BitmapData onto(kWidth, kHeight, transparent, under),
            ontoPlain(kWidth, kHeight, transparent, under);
        ontoPlain.setTracking(false);
        for (BitmapData* b : {&onto, &ontoPlain}) b->fillRect({40, 25, 5, 5}, 0xFF445566);
        onto.copyPixels(tracked, tracked.rect(), {0, 0});
        ontoPlain.copyPixels(plain, plain.rect(), {0, 0});
        EXPECT_TRUE(samePixels(onto, ontoPlain));
        EXPECT_TRUE(settledOutsideDirty(onto));
        onto.copyPixels(tracked, {3, 2, 30, 20}, {7, 9});
        ontoPlain.copyPixels(plain, {3, 2, 30, 20}, {7, 9});
        EXPECT_TRUE(samePixels(onto, ontoPlain));
        EXPECT_TRUE(settledOutsideDirty(onto));
      }
      for (BitmapData* b : {&tracked, &plain}) b->fillRect(b->rect(), settled);
      EXPECT_TRUE(samePixels(tracked, plain));
      EXPECT_TRUE(settledOutsideDirty(tracked));
      EXPECT_EQ(tracked.getPixel32(0, 0), tracked.settledColour());
    }
  }
}

// A tracked picture and its untracked twin, which clears and copies every pixel.
struct Twins {
  Twins(int w, int h, bool transparent, uint32_t colour)
      : tracked(w, h, transparent, colour), plain(w, h, transparent, colour) {
    plain.setTracking(false);
  }
  BitmapData tracked;
  BitmapData plain;
};

// A draw on a picture, given the picture it reads from (of the same side of the twins).
using TwinDraw = std::function<void(BitmapData& picture, BitmapData& source)>;

// The same pixels, or the first that differs.
::testing::AssertionResult samePicture(const BitmapData& a, const BitmapData& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.getPixel32(x, y) != b.getPixel32(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << a.getPixel32(x, y)
               << ", not " << b.getPixel32(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Makes the draw on both twins, the tracked one reading the tracked source: the twins must have
// the same pixels after it, the tracked one its settled colour outside its dirty box, and its box
// of changes must hold every pixel the draw changed.
::testing::AssertionResult drawOnTwins(Twins& t, Twins& source, const TwinDraw& draw) {
  t.tracked.takeChanges();
  const BitmapData before = t.tracked;
  draw(t.tracked, source.tracked);
  draw(t.plain, source.plain);
  if (auto same = samePicture(t.tracked, t.plain); !same) return same << " (tracked, untracked)";
  if (auto settled = settledOutsideDirty(t.tracked); !settled) return settled;
  return changesWithin(before, t.tracked, t.tracked.takeChanges());
}

// What a fill of the rectangle (of whole pixels) makes of the picture, pixel by pixel.
BitmapData filledByHand(const BitmapData& before, const platform::Rectangle& r, uint32_t colour) {
  BitmapData out = before;
  for (int y = std::max(0, int(r.y)); y < std::min(out.height(), int(r.y + r.height)); ++y) {
    for (int x = std::max(0, int(r.x)); x < std::min(out.width(), int(r.x + r.width)); ++x) {
      out.setPixel32(x, y, colour);
    }
  }
  return out;
}

// What a copy of the source's rectangle (of whole pixels) to the point makes of the picture,
// pixel by pixel: a pixel takes the source pixel that the move from the rectangle's corner to the
// point puts on it, if that lies in the rectangle and in the source.
BitmapData copiedByHand(const BitmapData& before, const BitmapData& source,
                        const platform::Rectangle& part, const platform::Point& at, bool merge) {
  BitmapData out = before;
  const int ox = int(part.x) - int(at.x), oy = int(part.y) - int(at.y);
  const int u0 = std::max(0, int(part.x)), u1 = std::min(source.width(), int(part.x + part.width));
  const int v0 = std::max(0, int(part.y)),
            v1 = std::min(source.height(), int(part.y + part.height));
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const int u = x + ox, v = y + oy;
      if (u < u0 || u >= u1 || v < v0 || v >= v1) continue;
      const uint32_t s = source.getPixel32(u, v);
      out.setPixel32(x, y,
                     merge && source.transparent()
                         ? BitmapData::blend(before.getPixel32(x, y), s, !out.transparent())
                         : s);
    }
  }
  return out;
}

// Draws a pattern over the box, half clear in places, with no pixel in a colour that a picture
// here settles to.
void scribble(Twins& t, const PixelBox& box) {
  for (BitmapData* b : {&t.tracked, &t.plain}) {
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        b->setPixel32(
            x, y,
            ((x + y) % 3 == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(0x10000 + x * 37 + y * 101));
      }
    }
  }
}

std::string describe(const platform::Rectangle& r) {
  std::ostringstream out;
  out << "(" << int(r.x) << ", " << int(r.y) << ") " << int(r.width) << "x" << int(r.height);
  return out.str();
}

// A fill of part of a picture in its settled colour fills only what it covers of the dirty box
// and takes from the dirty box what it covers; in another colour it grows the dirty box. Every
// fill whose edges lie before, on, just inside and past each edge of the dirty box and of the
// picture, then a clear of the whole picture, which fills only the dirty box.
TEST(DirtyBox, AFillOfPartOfAPictureMatchesAnUntrackedTwin) {
  const PixelBox drawn{10, 8, 30, 20};
  const std::vector<int> xs = {-4, 0, 9, 10, 11, 29, 30, 31, kWidth, kWidth + 4};
  const std::vector<int> ys = {-4, 0, 7, 8, 9, 19, 20, 21, kHeight, kHeight + 4};
  struct Fill {
    const char* name;
    bool transparent;
    uint32_t settled;
    uint32_t colour;
  };
  const std::vector<Fill> fills = {
      {"the settled colour", false, 0xFF203040, 0xFF203040},
      {"the settled colour, clear, on an opaque picture", false, 0xFF203040, 0x00203040},
      {"the settled colour, clear", true, 0, 0},
      {"opaque black, on a picture settled clear black", true, 0, 0xFF000000},
      {"another colour", false, 0xFF203040, 0xFF00FF00},
      {"another colour, half clear", true, 0, 0x80FF0000},
  };
  for (const Fill& f : fills) {
    for (size_t i0 = 0; i0 < xs.size(); ++i0) {
      for (size_t i1 = i0 + 1; i1 < xs.size(); ++i1) {
        for (size_t j0 = 0; j0 < ys.size(); ++j0) {
          for (size_t j1 = j0 + 1; j1 < ys.size(); ++j1) {
            const platform::Rectangle r{double(xs[i0]), double(ys[j0]), double(xs[i1] - xs[i0]),
                                        double(ys[j1] - ys[j0])};
            const std::string what = "a fill of " + describe(r) + " in " + f.name;
            Twins t(kWidth, kHeight, f.transparent, f.settled);
            scribble(t, drawn);
            const BitmapData before = t.tracked;
            ASSERT_TRUE(drawOnTwins(t, t, [&](BitmapData& b, BitmapData&) {
              b.fillRect(r, f.colour);
            })) << what;
            ASSERT_TRUE(samePicture(t.tracked, filledByHand(before, r, f.colour))) << what;
            const uint32_t settled = t.tracked.settledColour();
            ASSERT_TRUE(drawOnTwins(
                t, t, [&](BitmapData& b, BitmapData&) { b.fillRect(b.rect(), settled); }))
                << "a clear after " << what;
          }
        }
      }
    }
  }
}

// A copy onto a picture settled as the source lands copies only what is dirty in either and
// leaves the source's dirty box, moved, as the dirty box of what it covered; a merged copy from
// a picture settled clear blends only the source's dirty box. Copies of whole pictures and of
// parts, from points off every side, so that they cover the whole picture, part of it, or
// nothing, and then a clear of the whole picture, which fills only the dirty box.
TEST(DirtyBox, ACopyOfPartOfAPictureMatchesAnUntrackedTwin) {
  constexpr int kSourceWidth = kWidth + 16,
                kSourceHeight = kHeight + 12;  // larger, so that a moved copy covers every pixel
  const PixelBox drawn{10, 8, 30, 20};
  const PixelBox drawnOnSource{20, 14, 34, 26};
  struct Copy {
    const char* name;
    bool transparent;
    uint32_t settled;
    bool sourceTransparent;
    uint32_t sourceSettled;
    bool merge;
    bool within;  // from the picture itself
  };
  const std::vector<Copy> copies = {
      {"settled alike", false, 0xFF203040, false, 0xFF203040, false, false},
      {"settled alike, clear", true, 0, true, 0, false, false},
      {"settled alike once made opaque", false, 0xFF203040, true, 0x00203040, false, false},
      {"settled otherwise", false, 0xFF203040, false, 0xFF000000, false, false},
      {"clear onto opaque black", true, 0xFF000000, true, 0, false, false},
      {"merged, from a clear picture", false, 0xFF203040, true, 0, true, false},
      {"merged, from a clear picture onto a clear one", true, 0, true, 0, true, false},
      {"merged, from a half-clear picture", true, 0, true, 0x40FF0000, true, false},
      {"merged, from an opaque picture", false, 0xFF203040, false, 0xFF000000, true, false},
      {"within the picture", false, 0xFF203040, false, 0xFF203040, false, true},
      {"within the picture, merged", true, 0, true, 0, true, true},
      {"within a half-clear picture, merged", true, 0x40FF0000, true, 0x40FF0000, true, true},
  };
  const std::vector<platform::Rectangle> parts = {{0, 0, kSourceWidth, kSourceHeight},
                                                  {16, 10, 24, 20},
                                                  {24, 18, 30, 30},
                                                  {0, 0, 12, 10},
                                                  {-6, -5, 30, 24}};
  const std::vector<int> dxs = {-30, -16, -8, -1, 0, 5, 12, 25};
  const std::vector<int> dys = {-20, -10, -4, -1, 0, 6, 13, 22};
  for (const Copy& c : copies) {
    for (const platform::Rectangle& part : parts) {
      for (const int dx : dxs) {
        for (const int dy : dys) {
          const std::string what = std::string(c.name) + ": a copy of " + describe(part) + " to (" +
                                   std::to_string(dx) + ", " + std::to_string(dy) + ")";
          Twins t(kWidth, kHeight, c.transparent, c.settled);
          scribble(t, drawn);
          Twins from(kSourceWidth, kSourceHeight, c.sourceTransparent, c.sourceSettled);
          scribble(from, drawnOnSource);
          Twins& source = c.within ? t : from;
          const BitmapData before = t.tracked;
          const BitmapData sourceBefore = source.tracked;
          const platform::Point at{double(dx), double(dy)};
          ASSERT_TRUE(drawOnTwins(t, source, [&](BitmapData& b, BitmapData& s) {
            b.copyPixels(s, part, at, c.merge);
          })) << what;
          ASSERT_TRUE(samePicture(t.tracked, copiedByHand(before, sourceBefore, part, at, c.merge)))
              << what;
          const uint32_t settled = t.tracked.settledColour();
          ASSERT_TRUE(
              drawOnTwins(t, t, [&](BitmapData& b, BitmapData&) { b.fillRect(b.rect(), settled); }))
              << "a clear after " << what;
        }
      }
    }
  }
}

TEST(DirtyBox, ANewOrDecodedPictureCountsAsWhollyChanged) {
  BitmapData fresh(5, 4, true, 0);
  EXPECT_EQ(fresh.takeChanges(), (PixelBox{0, 0, 5, 4}));
  EXPECT_TRUE(fresh.takeChanges().empty());
  EXPECT_TRUE(fresh.dirty().empty());
  const auto decoded =
      platform::decodePngFile(QUORLEN_SOURCE_DIR "/assets/data/fonts/default/default_0.png");
  EXPECT_TRUE(settledOutsideDirty(*decoded));
  EXPECT_EQ(decoded->takeChanges(), decoded->bounds());
}

// The window shows each change of a small part of the picture, and a change undone again.
TEST(DirtyBox, TheWindowFollowsChangesOfSmallParts) {
  testsupport::Headless app;
  namespace Gfx = lanthorn::Gfx;
  BitmapData& screen = *Gfx::backbuffer;
  auto windowAt = [&](int lx, int ly) {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = platform::Lib::readWindowPixels(w, h);
    // 1920x1080 shows 384x216 five times over.
    return pixels[size_t(ly * 5 + 2) * size_t(w) + size_t(lx * 5 + 2)] & 0xFFFFFF;
  };
  screen.fillRect(screen.rect(), 0xFF000000);
  EXPECT_EQ(windowAt(100, 50), 0u);
  screen.setPixel32(100, 50, 0xFF00FF00);
  EXPECT_EQ(windowAt(100, 50), 0x00FF00u);
  screen.fillRect(screen.rect(), 0xFF000000);
  EXPECT_EQ(windowAt(100, 50), 0u);
  screen.fillRect({380, 210, 10, 10}, 0xFF0000FF);
  EXPECT_EQ(windowAt(380, 210), 0x0000FFu);
  EXPECT_EQ(windowAt(383, 215), 0x0000FFu);
  EXPECT_EQ(windowAt(379, 215), 0u);
}

// What the window shows now, read back from the renderer without drawing anything first.
std::vector<uint32_t> windowAsShown() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 100000 && !window; ++id) window = SDL_GetWindowFromID(id);
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  int w = 0, h = 0;
  if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return {};
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    return {};
  return pixels;
}

// Typing and the blinking cursor change small parts of the picture: the window, drawn again only
// there, shows what a whole new frame shows.
TEST(DirtyBox, APartlyDrawnWindowShowsWhatAWholeFrameShows) {
  Game::objects = std::vector<Thing>{};
  testsupport::Headless app;
  app.runFor(200);
  std::vector<uint32_t> last;
  int differ = 0;
  for (int k = 0; k < 12; ++k) {
    if (k % 2 == 0) {
      app.keyDown('A' + k, 'a' + k);
      app.keyUp('A' + k);
    }
    app.runFor(k % 3 == 2 ? 800 : 40);  // now and then long enough for the cursor to blink
    const std::vector<uint32_t> shown = windowAsShown();
    int w = 0, h = 0;
    const std::vector<uint32_t> whole = platform::Lib::readWindowPixels(w, h);
    ASSERT_EQ(shown.size(), whole.size());
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(shown == whole) << "after " << k + 1 << " changes";
    differ += shown != last;
    last = shown;
    app.runFor(40);  // the whole frame drawn for reading is shown
  }
  EXPECT_GE(differ, 5);
  Game::objects = std::vector<Thing>{};
}

// The toy through a seeded sequence of words, every effect among them, tracked and untracked:
// the library's screen and the images "screen" and "buffer" must be the same after every step.
TEST(DirtyBox, TheToyDrawsTheSamePicturesTrackedAndUntracked) {
  namespace Gfx = lanthorn::Gfx;
  Game::playsound = [](const std::string&) {};
  Game::exitprocess = [](int) {};
  platform::setTraceSink([](const std::string&) {});
  Game::objects = std::vector<Thing>{};
  testsupport::Headless app;
  Main* scene = lanthorn::Scene::scenelist.at(0).as<Main>();
  const Game fresh = scene->game;

  // Words typed before the step of the same index; 120 steps in all.
  const std::vector<std::pair<int, std::string>> words = {
      {0, "circle"},   {2, "box"},     {4, "triangle"}, {6, "hexagon"}, {8, "stripe"},
      {10, "line"},    {12, "hello"},  {14, "fill"},    {18, "spin"},   {24, "mirror"},
      {30, "reflect"}, {36, "spooky"}, {42, "disco"},   {48, "scan"},   {54, "noise"},
      {60, "pattern"}, {66, "sky"},    {72, "bleed"},   {78, "fire"},   {84, "blue"},
      {88, "reset"},   {90, "circle"}, {92, "many"},    {96, "art"},    {100, "help"},
      {104, "grow"},   {108, "less"},  {112, "clear"},  {116, "yes"},
  };
  using Pictures = std::vector<std::vector<uint32_t>>;
  auto run = [&](bool tracking) {
    scene->game = fresh;
    Game::objects = std::vector<Thing>{};
    lanthorn::Music::play("nothing");
    lanthorn::Random::setseed(4242);
    // The input line as start-up leaves it: nothing typed, the cursor's blink at its start.
    lanthorn::Input::keybuffer.clear();
    lanthorn::Input::enteredlines.clear();
    lanthorn::Text::input_text.clear();
    lanthorn::Text::inputtext.clear();
    lanthorn::Text::input_cursorglow = 0;
    std::vector<platform::BitmapDataPtr> pictures = {Gfx::backbuffer};
    for (const auto& image : Gfx::images) pictures.push_back(image);
    for (const auto& p : pictures) {
      p->fillRect(p->rect(), 0);
      p->setTracking(tracking);
    }
    std::vector<Pictures> steps;
    size_t next = 0;
    for (int step = 0; step < 120; ++step) {
      while (next < words.size() && words[next].first == step) {
        scene->game.process(words[next++].second);
      }
      Gfx::skiprender = step % 7 == 3;  // now and then a catch-up step
      app.root().doupdate();
      Gfx::skiprender = false;
      Pictures shot;
      for (const auto& p : pictures) {
        shot.emplace_back(p->pixels(), p->pixels() + size_t(p->width()) * size_t(p->height()));
      }
      steps.push_back(std::move(shot));
    }
    for (const auto& p : pictures) p->setTracking(true);
    return steps;
  };
  const std::vector<Pictures> plain = run(false);
  const std::vector<Pictures> tracked = run(true);
  ASSERT_EQ(plain.size(), tracked.size());
  for (size_t s = 0; s < plain.size(); ++s) {
    for (size_t p = 0; p < plain[s].size(); ++p) {
      ASSERT_TRUE(plain[s][p] == tracked[s][p]) << "step " << s << ", picture " << p;
    }
  }
  // The run did draw something: the pictures changed along the way.
  EXPECT_NE(plain.front()[0], plain[60][0]);
  Game::objects = std::vector<Thing>{};
  platform::setTraceSink({});
}

}  // namespace
