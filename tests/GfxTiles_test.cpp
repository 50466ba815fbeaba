/*
 * Checks tilesets, tile drawing, alignment and animations against a scratch asset folder and a
 * 384x216 image screen. SetUp writes a 100x50 sheet whose every pixel encodes its own position,
 * lists it in a manifest and points the asset store at it. Each test then loads or creates
 * tilesets, which Gfx keeps in a list with one current index. Errors reach the test either as
 * raised text or as trace messages. TearDown reinitialises the store with no manifest and resets
 * the screen, so no tileset or image leaks into the next test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "tests/support/ImageScreen.h"
#include "tests/support/PngFile.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TraceCapture.h"

namespace Gfx = lanthorn::Gfx;
using testsupport::raisedText;

namespace {

// Every pixel of the sheet tells its own position.
uint32_t sheetpixel(int x, int y) {
  // Opaque, with x in the low byte and y in the next, so a copied pixel tells where on the sheet
  // it came from; for example (16, 16) gives 0xFF001010. Both stay below 256 on a 100x50 sheet.
  return 0xFF000000u | (uint32_t(y) << 8) | uint32_t(x);
}

// The colour a tile of createtiles is filled with in these tests.
uint32_t tilecolour(int n) {
  // Opaque and different for each n, and never the opaque black 0xFF000000 of the cleared screen;
  // tile 0 gets 0xFF100001.
  return 0xFF100000u | uint32_t(n + 1);
}

class GfxTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tile alignment below depends on this 384x216 size.
    testsupport::resetImageScreen(384, 216);
    std::filesystem::create_directories(dir_ / "data/graphics");
    std::vector<uint32_t> sheet;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) sheet.push_back(sheetpixel(x, y));
    // The sheet and the manifest must exist before initializeFrom reads them.
    testsupport::writePng(dir_ / "data/graphics/sheet.png", 100, 50, sheet);
    std::ofstream manifest(dir_ / "manifest");
    manifest << "data/graphics/sheet.png\tIMAGE\tdata/graphics/sheet.png\n";
    manifest.close();
    platform::Assets::initializeFrom((dir_ / "manifest").string());
  }
  void TearDown() override {
    testsupport::TraceCapture quiet;
    platform::Assets::initializeFrom("");
    testsupport::resetImageScreen(384, 216);
  }

  // A tileset of amount w x h tiles, tile n filled with tilecolour(n).
  static void filledtiles(const std::string& name, int w, int h, int amount) {
    Gfx::createtiles(name, w, h, amount);
    for (int n = 0; n < amount; ++n) {
      // Relies on createtiles appending the new set at the back of Gfx::tiles, even when the name
      // is already registered.
      Gfx::tiles.back()->tiles[size_t(n)]->fillRect({0, 0, double(w), double(h)}, tilecolour(n));
    }
  }
  static uint32_t screenpixel(int x, int y) { return Gfx::backbuffer->getPixel32(x, y); }

  testsupport::ScratchDir dir_;
};

// 100x50 cut at 16x16: 6 columns and 3 rows; the 4 columns at the right and the 2 rows at the
// bottom are dropped; tiles go row by row.
TEST_F(GfxTiles, LoadTilesCutsRowByRow) {
  // 100/16 gives 6 columns and 50/16 gives 3 rows, so tile 7 is row 1, column 1, and tile 17 ends
  // at sheet pixel (95, 47).
  Gfx::loadtiles("sheet", 16, 16);
  EXPECT_EQ(Gfx::numberoftiles(), 18);
  EXPECT_EQ(Gfx::tilewidth(), 16);
  EXPECT_EQ(Gfx::tileheight(), 16);
  EXPECT_EQ(Gfx::currenttileset, 0);
  EXPECT_EQ(Gfx::currenttilesetname, "sheet");
  const auto& tiles = Gfx::tiles[0]->tiles;
  EXPECT_EQ(tiles[7]->getPixel32(0, 0), sheetpixel(16, 16));  // row 1, column 1
  EXPECT_EQ(tiles[7]->getPixel32(15, 15), sheetpixel(31, 31));
  EXPECT_EQ(tiles[17]->getPixel32(15, 15), sheetpixel(95, 47));  // the last whole tile
  // The tileset is cut from the same bitmap the asset store holds for that path.
  EXPECT_EQ(Gfx::buffer, platform::Assets::getBitmapData("data/graphics/sheet.png"));
}

TEST_F(GfxTiles, LoadTilesErrorsRegisterNothing) {
  testsupport::TraceCapture traces;
  EXPECT_EQ(raisedText([] { Gfx::loadtiles("nosheet", 16, 16); }),
            "ERROR: In loadtiles, cannot find data/graphics/nosheet.png.");
  struct Size {
    int w, h;
  };
  // The size check comes after the file lookup, and the text repeats the sizes as given.
  for (Size s : {Size{0, 16}, Size{16, 0}, Size{-4, 4}}) {
    EXPECT_EQ(raisedText([&] { Gfx::loadtiles("sheet", s.w, s.h); }),
              "ERROR: In loadtiles, cannot cut data/graphics/sheet.png into tiles of " +
                  std::to_string(s.w) + "x" + std::to_string(s.h) +
                  ". Tiles must be at least 1x1.");
  }
  // No failed call registers a set or picks one.
  EXPECT_TRUE(Gfx::tiles.empty());
  EXPECT_EQ(Gfx::currenttileset, -1);
  // Tiles larger than the sheet: a tileset with no tiles.
  Gfx::loadtiles("sheet", 101, 10);
  EXPECT_EQ(Gfx::numberoftiles(), 0);
}

TEST_F(GfxTiles, CreateTilesTruncatesAndMakesItCurrent) {
  // Sizes are truncated to 8x4; the new tiles start all 0, that is, transparent.
  Gfx::createtiles("blank", 8.9, 4.2, 3);
  EXPECT_EQ(Gfx::numberoftiles(), 3);
  EXPECT_EQ(Gfx::tilewidth(), 8);
  EXPECT_EQ(Gfx::tileheight(), 4);
  EXPECT_EQ(Gfx::tiles[0]->tiles[2]->getPixel32(7, 3), 0u);
  // A negative amount gives an empty set that still becomes current.
  Gfx::createtiles("none", 8, 8, -2);
  EXPECT_EQ(Gfx::numberoftiles(), 0);
  EXPECT_EQ(Gfx::currenttilesetname, "none");
  // The 1x1 minimum is checked on the value as given, so 0.5 fails and the text shows 0.5.
  EXPECT_EQ(raisedText([] { Gfx::createtiles("flat", 8, 0.5, 1); }),
            "ERROR: In createtiles, cannot create tileset \"flat\" with tiles of 8x0.5. Tiles "
            "must be at least 1x1.");
}

TEST_F(GfxTiles, RegisteringATilesetNameAgainMakesTheNewOneCurrent) {
  filledtiles("set", 4, 4, 2);
  // The old set with the same name stays in the list at index 0; the new one at index 1 is
  // current.
  filledtiles("set", 4, 4, 5);
  EXPECT_EQ(Gfx::currenttileset, 1);
  EXPECT_EQ(Gfx::numberoftiles(), 5);
  EXPECT_EQ(Gfx::tiles.size(), 2u);
}

TEST_F(GfxTiles, ChangeTileset) {
  filledtiles("a", 4, 4, 1);
  filledtiles("b", 4, 4, 2);
  Gfx::changetileset("a");
  EXPECT_EQ(Gfx::currenttileset, 0);
  Gfx::changetileset("a");  // already current: nothing happens
  EXPECT_EQ(Gfx::currenttileset, 0);
  // A failed change keeps the set that was current.
  EXPECT_EQ(raisedText([] { Gfx::changetileset("c"); }),
            "ERROR: Cannot change to tileset \"c\", no tileset with that name found.");
  EXPECT_EQ(Gfx::currenttilesetname, "a");
}

TEST_F(GfxTiles, NoTilesetCurrent) {
  const std::string hint =
      "there is no tileset currently set. Use Gfx.changetileset(\"tileset name\") to set the "
      "current tileset.";
  Gfx::createimage("img", 4, 4);
  struct Case {
    std::function<void()> call;
    std::string text;
  };
  // drawtile's text is the only one without an "In ..." prefix.
  const Case cases[] = {
      {[] { Gfx::drawtile(0, 0, 0); },
       "ERROR: No tileset currently set. Use Gfx.changetileset(\"tileset name\") to set the "
       "current tileset."},
      {[] { Gfx::grabtilefromscreen(0, 0, 0); }, "ERROR: In grabtilefromscreen, " + hint},
      {[] { Gfx::grabtilefromimage(0, "img", 0, 0); }, "ERROR: In grabtilefromimage, " + hint},
      {[] { Gfx::grabtilefromimage(0, "noimg", 0, 0); },
       "ERROR: In grabtilefromimage, \"noimg\" does not exist."},
      {[] { Gfx::numberoftiles(); }, "ERROR: In numberoftiles, " + hint},
      {[] { Gfx::tilewidth(); }, "ERROR: In tilewidth, " + hint},
      {[] { Gfx::tileheight(); }, "ERROR: In tileheight, " + hint},
      {[] { Gfx::currentframe(); }, "ERROR: In currentframe, " + hint},
      {[] { Gfx::tilealignx(Gfx::CENTER); }, "ERROR: In tilealignx, " + hint},
      {[] { Gfx::drawtotile(0); }, "ERROR: In drawtotile, " + hint},
  };
  for (const Case& c : cases) EXPECT_EQ(raisedText(c.call), c.text);
  // Only the alignment codes need a tile size; a plain coordinate passes through unchanged.
  EXPECT_EQ(Gfx::tilealignx(5), 5);  // a coordinate needs no tileset
}

TEST_F(GfxTiles, DrawTileOutOfRangeRaisesTheExactTexts) {
  filledtiles("five", 4, 4, 5);
  EXPECT_EQ(raisedText([] { Gfx::drawtile(0, 0, 5); }),
            "ERROR: Tried to draw tile number 5, but there are only 5 tiles in tileset "
            "\"five\". (Because this includes tile number 0, 5 is not a valid tile.)");
  EXPECT_EQ(raisedText([] { Gfx::drawtile(0, 0, 6); }),
            "ERROR: Tried to draw tile number 6, but there are only 5 tiles in tileset "
            "\"five\".");
  EXPECT_EQ(raisedText([] { Gfx::drawtile(0, 0, -1); }),
            "ERROR: Tried to draw tile number -1, but tile numbers in tileset \"five\" start at "
            "0.");
  Gfx::drawtile(0, 0, 4);
  EXPECT_EQ(screenpixel(3, 3), tilecolour(4));
}

// Only the exact codes count for tiles: CENTER + 10 is a coordinate far off the screen.
TEST_F(GfxTiles, TileAlignmentUsesExactCodesOnly) {
  filledtiles("t", 16, 8, 1);
  struct Case {
    double in, x, y;
  };
  // A 16x8 tile: CENTER gives (384 - 16) / 2 = 184 and (216 - 8) / 2 = 104; RIGHT gives 384 - 16 =
  // 368 and 216 - 8 = 208. The same code is passed to both axes.
  const Case cases[] = {
      {Gfx::CENTER, 184, 104}, {Gfx::RIGHT, 368, 208},
      {Gfx::LEFT, 0, 0},       {Gfx::CENTER + 10, Gfx::CENTER + 10, Gfx::CENTER + 10},
      {-5000, -5000, -5000},   {12.5, 12.5, 12.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Gfx::tilealignx(c.in), c.x) << c.in;
    EXPECT_EQ(Gfx::tilealigny(c.in), c.y) << c.in;
  }
  // Alignment on the tile places within the tile itself: half of 16 wide is 8, and the bottom of 8
  // high is 8.
  EXPECT_EQ(Gfx::tilealignontilex(Gfx::CENTER), 8);
  EXPECT_EQ(Gfx::tilealignontiley(Gfx::BOTTOM), 8);
  EXPECT_EQ(Gfx::tilealignontilex(Gfx::LEFT), 0);
  EXPECT_EQ(Gfx::tilealignontiley(Gfx::CENTER + 1), Gfx::CENTER + 1);
  Gfx::drawtile(Gfx::CENTER, Gfx::BOTTOM, 0);
  EXPECT_EQ(screenpixel(184, 208), tilecolour(0));
  EXPECT_EQ(screenpixel(183, 208), 0xFF000000u);
  // A tile at (184, 208) covers up to (199, 215), the last row of the screen.
  EXPECT_EQ(screenpixel(199, 215), tilecolour(0));
}

TEST_F(GfxTiles, DrawTileThroughTheTransformTurnsAboutTheTileCentre) {
  Gfx::loadtiles("sheet", 16, 16);
  Gfx::rotation(180);
  Gfx::drawtile(10, 20, 7);
  Gfx::reset();
  // A half turn about the tile's centre (8, 8): tile pixel (0, 0) lands on the far corner.
  EXPECT_EQ(screenpixel(25, 35), sheetpixel(16, 16));
  EXPECT_EQ(screenpixel(10, 20), sheetpixel(31, 31));
  // With the transform gone, the fast path.
  Gfx::drawtile(-0.7, 0, 7);
  // The fractional x of -0.7 still puts the tile's first column at 0.
  EXPECT_EQ(screenpixel(0, 0), sheetpixel(16, 16));
}

// Frames 2 to 4 with delay 1: the first frame shows for one draw, the others for two.
TEST_F(GfxTiles, AnimationStepsThroughItsFrames) {
  filledtiles("anim", 2, 2, 6);
  filledtiles("other", 2, 2, 1);
  Gfx::defineanimation("walk", "anim", 2, 4, 1);
  EXPECT_EQ(Gfx::animations[0]->tilesetnum, 0);
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    // Each draw records the frame it drew in tempframe and then restores the set that was current
    // before.
    Gfx::drawanimation(i * 2, 0, "walk");
    frames.push_back(Gfx::tempframe);
    EXPECT_EQ(screenpixel(i * 2, 0), tilecolour(Gfx::tempframe)) << i;
    EXPECT_EQ(Gfx::currenttilesetname, "other");  // the tileset before is current again
  }
  // Frame 2 shows once, then 3 and 4 twice each, then 2 twice as it wraps.
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 3, 4, 4, 2, 2, 3}));
  EXPECT_EQ(Gfx::currentframe(), 0);
  Gfx::stopanimation("walk");
  Gfx::drawanimation(0, 4, "walk");
  // stopanimation sends the animation back to its first frame.
  EXPECT_EQ(Gfx::tempframe, 2);
}

TEST_F(GfxTiles, AnimationErrors) {
  EXPECT_EQ(raisedText([] { Gfx::defineanimation("a", "t", 0, 1, 0); }),
            "ERROR: Cannot have a delay per frame of less than 1.");
  // A delay below 1 registers nothing.
  EXPECT_TRUE(Gfx::animations.empty());
  // With no animation defined, an unknown name raises; compare
  // StopAnimationOfAnUnknownNameResetsTheFirst.
  EXPECT_EQ(raisedText([] { Gfx::stopanimation("a"); }),
            "ERROR: In stopanimation, no animation named \"a\" is defined. Define one first "
            "using Gfx.defineanimation!");
  Gfx::defineanimation("a", "t", 0, 1, 1);  // the tileset is not looked up here
  // tilesetnum is 0 even though no set named "t" exists.
  EXPECT_EQ(Gfx::animations[0]->tilesetnum, 0);
  EXPECT_EQ(raisedText([] { Gfx::drawanimation(0, 0, "b"); }),
            "ERROR: No animated named \"b\" is defined. Define one first using "
            "Gfx.defineanimation!");
  // The tileset is only looked up when drawing, and a missing one raises changetileset's text.
  EXPECT_EQ(raisedText([] { Gfx::drawanimation(0, 0, "a"); }),
            "ERROR: Cannot change to tileset \"t\", no tileset with that name found.");
}

// An animation frame outside the tileset raises drawtile's text; the animation has moved on
// and its tileset stays current.
TEST_F(GfxTiles, AnimationPastTheTilesetRaisesFromDrawTile) {
  filledtiles("small", 2, 2, 2);
  filledtiles("other", 2, 2, 1);
  Gfx::defineanimation("long", "small", 1, 3, 1);
  Gfx::drawanimation(0, 0, "long");  // frame 1
  EXPECT_EQ(Gfx::currenttilesetname, "other");
  // Frame 2 of a two-tile set: drawtile raises before the previous set is restored.
  EXPECT_EQ(raisedText([] { Gfx::drawanimation(0, 0, "long"); }),
            "ERROR: Tried to draw tile number 2, but there are only 2 tiles in tileset "
            "\"small\". (Because this includes tile number 0, 2 is not a valid tile.)");
  EXPECT_EQ(Gfx::currenttilesetname, "small");
  // oldtileset still holds the set to restore.
  EXPECT_EQ(Gfx::oldtileset, "other");
}

TEST_F(GfxTiles, AnimationWithNoTilesetBeforeLeavesItsOwnCurrent) {
  filledtiles("set", 2, 2, 3);
  Gfx::currenttileset = -1;
  Gfx::currenttilesetname.reset();
  // With no set current before, there is nothing to restore.
  Gfx::defineanimation("a", "set", 0, 2, 1);
  Gfx::drawanimation(0, 0, "a");
  EXPECT_EQ(Gfx::currenttilesetname, "set");
  EXPECT_EQ(Gfx::currenttileset, 0);
}

TEST_F(GfxTiles, StopAnimationOfAnUnknownNameResetsTheFirst) {
  filledtiles("set", 2, 2, 5);
  Gfx::defineanimation("first", "set", 1, 4, 1);
  Gfx::defineanimation("second", "set", 0, 4, 1);
  for (int i = 0; i < 3; ++i) Gfx::drawanimation(0, 0, "first");
  EXPECT_EQ(Gfx::animations[0]->currentframe, 2);
  Gfx::stopanimation("nobody");
  EXPECT_EQ(Gfx::animationnum, 0);
  // An unknown name resets animation 0 back to its start frame 1, with no error raised.
  EXPECT_EQ(Gfx::animations[0]->currentframe, 1);
  EXPECT_EQ(Gfx::animations[0]->timethisframe, 0);
}

TEST_F(GfxTiles, AnimationContainerCountsWithoutOverflow) {
  // Start, end and delay at or next to the largest int: update must wrap without overflowing a
  // signed count.
  lanthorn::util::AnimationContainer a("a", "t", 2147483646, 2147483647, 2147483647);
  a.timethisframe = 2147483647;
  a.currentframe = 2147483647;
  a.update();
  EXPECT_EQ(a.timethisframe, 0);
  // Past the last frame, update goes back to the start frame and its count back to 0.
  EXPECT_EQ(a.currentframe, 2147483646);
}

TEST_F(GfxTiles, CopyTile) {
  filledtiles("big", 16, 16, 3);
  filledtiles("small", 8, 8, 2);
  filledtiles("big2", 16, 16, 2);
  // copytile reports its errors as traces and does not raise, so each call below still runs.
  testsupport::TraceCapture traces;
  // Arguments are the target tile in the current set, the source set and the source tile.
  Gfx::copytile(0, "nosuch", 0);
  Gfx::changetileset("small");
  // Sets of different tile sizes are refused: 8x8 against 16x16.
  Gfx::copytile(0, "big", 1);
  Gfx::changetileset("big2");
  // Copies big's tile 2 into big2's tile 1.
  Gfx::copytile(1, "big", 2);
  Gfx::copytile(2, "big", 0);   // no tile 2 in big2
  Gfx::copytile(0, "big", -1);  // no tile -1 in big
  EXPECT_EQ(traces.messages(),
            (std::vector<std::string>{
                "ERROR: Tileset nosuch hasn't been loaded or created.",
                "ERROR: Tilesets small (8x8) and big (16x16) are different sizes. Maybe try just "
                "drawing to the tile you want instead with Gfx.drawtotile()?",
                "ERROR: In copytile, tile number 2 is not a tile of tileset \"big2\", which has "
                "2 tiles numbered from 0.",
                "ERROR: In copytile, tile number -1 is not a tile of tileset \"big\", which has "
                "3 tiles numbered from 0.",
            }));
  EXPECT_EQ(Gfx::tiles[1]->tiles[0]->getPixel32(0, 0), tilecolour(0));  // small unchanged
  EXPECT_EQ(Gfx::tiles[2]->tiles[1]->getPixel32(15, 15), tilecolour(2));
  // Failed copies leave the targets as filled.
  EXPECT_EQ(Gfx::tiles[2]->tiles[0]->getPixel32(0, 0), tilecolour(0));
}

TEST_F(GfxTiles, GrabTiles) {
  filledtiles("t", 4, 4, 2);
  Gfx::backbuffer->setPixel32(11, 12, 0xFFABCDEF);
  // Copies the 4x4 block of the screen at (10, 10), so screen (11, 12) becomes tile pixel (1, 2).
  Gfx::grabtilefromscreen(1, 10, 10);
  EXPECT_EQ(Gfx::tiles[0]->tiles[1]->getPixel32(1, 2), 0xFFABCDEFu);
  EXPECT_EQ(Gfx::tiles[0]->tiles[1]->getPixel32(0, 0), 0xFF000000u);
  Gfx::createimage("zero", 1, 1);
  Gfx::createimage("img", 8, 8);
  Gfx::images[1]->setPixel32(5, 6, 0x12345678);
  // Copies from image 1 at (4, 4): its pixel (5, 6) becomes tile pixel (1, 2), alpha 0x12 kept as
  // is, and imagenum is left at the image found.
  Gfx::grabtilefromimage(0, "img", 4, 4);
  EXPECT_EQ(Gfx::imagenum, 1);
  EXPECT_EQ(Gfx::tiles[0]->tiles[0]->getPixel32(1, 2), 0x12345678u);
  EXPECT_EQ(raisedText([] { Gfx::grabtilefromscreen(2, 0, 0); }),
            "ERROR: In grabtilefromscreen, tile number 2 is not a tile of tileset \"t\", which "
            "has 2 tiles numbered from 0.");
  // A failed grab leaves imagenum as it was before the call.
  Gfx::imagenum = 0;
  EXPECT_EQ(raisedText([] { Gfx::grabtilefromimage(-1, "img", 0, 0); }),
            "ERROR: In grabtilefromimage, tile number -1 is not a tile of tileset \"t\", which "
            "has 2 tiles numbered from 0.");
  EXPECT_EQ(Gfx::imagenum, 0);
}

TEST_F(GfxTiles, DrawToTile) {
  filledtiles("t", 4, 4, 2);
  Gfx::drawtotile(1);
  EXPECT_FALSE(Gfx::drawingtoscreen);
  EXPECT_EQ(Gfx::drawto, Gfx::tiles[0]->tiles[1]);
  // The Text side draws into the same tile.
  EXPECT_EQ(lanthorn::Text::drawto, Gfx::tiles[0]->tiles[1]);
  Gfx::drawtile(1, 1, 0);
  // Tile 0 drawn at (1, 1) inside tile 1 leaves tile 1's own pixel (0, 0).
  EXPECT_EQ(Gfx::tiles[0]->tiles[1]->getPixel32(1, 1), tilecolour(0));
  EXPECT_EQ(Gfx::tiles[0]->tiles[1]->getPixel32(0, 0), tilecolour(1));
  for (int bad : {2, -1}) {
    EXPECT_EQ(raisedText([&] { Gfx::drawtotile(bad); }),
              "ERROR: In drawtotile, tile number " + std::to_string(bad) +
                  " is not a tile of tileset \"t\", which has 2 tiles numbered from 0.");
  }
  // A failed drawtotile keeps the target it had.
  EXPECT_EQ(Gfx::drawto, Gfx::tiles[0]->tiles[1]);
}

TEST_F(GfxTiles, DrawingSkipTestDrawsNoTilesOrAnimations) {
  filledtiles("t", 4, 4, 2);
  Gfx::defineanimation("a", "t", 0, 1, 1);
  Gfx::clearscreeneachframe = false;
  Gfx::skiprender = true;
  // During a hidden step even an invalid tile number and an unknown animation raise nothing.
  Gfx::drawtile(0, 0, 9);
  Gfx::drawanimation(0, 0, "a");
  Gfx::drawanimation(0, 0, "unknown");
  EXPECT_EQ(screenpixel(0, 0), 0xFF000000u);
  EXPECT_EQ(Gfx::animations[0]->timethisframe, 0);  // not even advanced
}

}  // namespace
