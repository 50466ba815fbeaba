#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "tests/support/ImageScreen.h"
#include "tests/support/PngFile.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TraceCapture.h"

namespace Gfx = lanthorn::Gfx;
using testsupport::raisedText;

namespace {

class GfxImages : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::resetImageScreen(384, 216); }
  void TearDown() override { testsupport::resetImageScreen(384, 216); }

  // Registers an image whose pixel (x, y) is the opaque colour (y << 8) | x + 1, so that every
  // pixel is told apart from every other and from the black screen.
  static platform::BitmapData& makeimage(const std::string& name, int w, int h) {
    Gfx::createimage(name, w, h);
    platform::BitmapData& image = *Gfx::images.back();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel32(x, y, marked(x, y));
    return image;
  }
  static uint32_t marked(int x, int y) { return 0xFF000000u | (uint32_t(y) << 12) | (x + 1); }

  static uint32_t screenpixel(int x, int y) { return Gfx::backbuffer->getPixel32(x, y); }
};

// A value above -5000 is a coordinate; anything else is the nearest code plus an offset, and a
// value halfway between two codes counts as RIGHT (BOTTOM).
TEST_F(GfxImages, AlignmentCodesPlaceA40x20Image) {
  makeimage("pic", 40, 20);
  ASSERT_EQ(Gfx::imagewidth("pic"), 40);
  struct Case {
    double in;
    double x;  // screen 384 wide, image 40 wide
    double y;  // screen 216 high, image 20 high
  };
  const Case cases[] = {
      {Gfx::CENTER, 172, 98},
      {Gfx::CENTER + 10, 182, 108},
      {Gfx::RIGHT, 344, 196},
      {Gfx::LEFT, 0, 0},
      {-5000, 5000, 5000},                         // nearest is LEFT, 5000 above it
      {-12500, 384 - 40 + 7500, 216 - 20 + 7500},  // halfway: RIGHT
      {-17500, 384 - 40 + 2500, 216 - 20 + 2500},  // halfway CENTER/RIGHT: RIGHT
      {-4999.5, -4999.5, -4999.5},                 // a coordinate
      {100.25, 100.25, 100.25},
      {Gfx::RIGHT - 3, 341, 193},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Gfx::imagealignx(c.in), c.x) << c.in;
    EXPECT_DOUBLE_EQ(Gfx::imagealigny(c.in), c.y) << c.in;
  }
  // The distances of the last reading stay behind.
  Gfx::imagealignx(-12500);
  EXPECT_EQ(Gfx::t1, 2500);
  EXPECT_EQ(Gfx::t2, -2500);
  EXPECT_EQ(Gfx::t3, 7500);
  // Inside the image: the centre truncated, the edges, each plus the offset.
  EXPECT_EQ(Gfx::imagealignonimagex(Gfx::CENTER), 20);
  EXPECT_EQ(Gfx::imagealignonimagey(Gfx::CENTER + 1), 11);
  EXPECT_EQ(Gfx::imagealignonimagex(Gfx::RIGHT), 40);
  EXPECT_EQ(Gfx::imagealignonimagey(Gfx::TOP + 3), 3);
  EXPECT_EQ(Gfx::imagealignonimagex(7), 7);
}

TEST_F(GfxImages, DrawImageAtCodesLandsOnTheScreen) {
  makeimage("pic", 40, 20);
  Gfx::drawimage(Gfx::CENTER, Gfx::BOTTOM, "pic");
  EXPECT_EQ(screenpixel(172, 196), marked(0, 0));
  EXPECT_EQ(screenpixel(211, 215), marked(39, 19));
  EXPECT_EQ(screenpixel(171, 196), 0xFF000000u);
  EXPECT_EQ(Gfx::imagenum, 0);
}

// The fast path copies at the aligned position truncated toward zero.
TEST_F(GfxImages, FastPathTruncatesTowardZero) {
  struct Case {
    double x;
    int firstcolumn;  // the screen column that receives the image's column 0
  };
  for (const Case c : {Case{-0.5, 0}, Case{1.9, 1}, Case{-1.5, -1}, Case{2.0, 2}}) {
    testsupport::resetImageScreen(8, 2);
    makeimage("row", 3, 1);
    Gfx::drawimage(c.x, 0, "row");
    for (int i = 0; i < 3; ++i) {
      const int sx = c.firstcolumn + i;
      if (sx >= 0) {
        EXPECT_EQ(screenpixel(sx, 0), marked(i, 0)) << c.x << " column " << i;
      }
    }
    if (c.firstcolumn > 0) {
      EXPECT_EQ(screenpixel(c.firstcolumn - 1, 0), 0xFF000000u);
    }
  }
}

TEST_F(GfxImages, FastPathCopiesUnblended) {
  Gfx::createimage("glass", 2, 1);
  Gfx::images[0]->setPixel32(0, 0, 0x80FFFFFF);
  Gfx::createimage("target", 2, 1);
  Gfx::images[1]->fillRect({0, 0, 2, 1}, 0xFF102030);
  Gfx::drawtoimage("target");
  Gfx::drawimage(0, 0, "glass");
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), 0x80FFFFFFu);
  EXPECT_EQ(Gfx::images[1]->getPixel32(1, 0), 0u);  // the transparent pixel came over as well
}

TEST_F(GfxImages, CreateImageFloorsItsSize) {
  Gfx::createimage("a", 10.7, 5.2);
  EXPECT_EQ(Gfx::imagewidth("a"), 10);
  EXPECT_EQ(Gfx::imageheight("a"), 5);
  EXPECT_TRUE(Gfx::images[0]->transparent());
  EXPECT_EQ(Gfx::images[0]->getPixel32(9, 4), 0u);
}

TEST_F(GfxImages, CreateImageRefusesSizesBelowOnePixel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double w, h;
    const char* text;
  };
  const Case cases[] = {
      {0, 5,
       "ERROR: In createimage, cannot create image \"bad\" with a size of 0 by 5. Images "
       "must be at least 1 by 1."},
      {5, 0.9,
       "ERROR: In createimage, cannot create image \"bad\" with a size of 5 by 0.9. "
       "Images must be at least 1 by 1."},
      {-3, 4,
       "ERROR: In createimage, cannot create image \"bad\" with a size of -3 by 4. Images "
       "must be at least 1 by 1."},
      {nan, 4,
       "ERROR: In createimage, cannot create image \"bad\" with a size of nan by 4. "
       "Images must be at least 1 by 1."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedText([&] { Gfx::createimage("bad", c.w, c.h); }), c.text);
  }
  EXPECT_EQ(raisedText([] { Gfx::createimage("bad", 3e9, 2); }),
            "ERROR: In createimage, cannot create image \"bad\" with a size of 3000000000 by 2. "
            "That is too large.");
  EXPECT_TRUE(Gfx::images.empty());
  EXPECT_TRUE(Gfx::imageindex.empty());
}

TEST_F(GfxImages, ResizeByTwoMakesTwoByTwoBlocks) {
  makeimage("small", 3, 2);
  Gfx::resizeimage("small", 2);
  const platform::BitmapData& big = *Gfx::images[0];
  ASSERT_EQ(big.width(), 6);
  ASSERT_EQ(big.height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(big.getPixel32(x, y), marked(x / 2, y / 2)) << x << y;
  EXPECT_EQ(Gfx::imageindex.at("small"), 0);
}

TEST_F(GfxImages, ResizeByHalfKeepsTheLaterFilledColumns) {
  makeimage("wide", 4, 2);
  Gfx::resizeimage("wide", 0.5);
  const platform::BitmapData& half = *Gfx::images[0];
  ASSERT_EQ(half.width(), 2);
  ASSERT_EQ(half.height(), 1);
  EXPECT_EQ(half.getPixel32(0, 0), marked(0, 0));
  EXPECT_EQ(half.getPixel32(1, 0), marked(2, 0));  // column 2 is filled after column 1
}

TEST_F(GfxImages, ResizeByAFractionDropsBlocksPastTheNewEdges) {
  // 3 by 0.6 is 1 wide: source columns 1 and 2 start at 1 and 2, past the new right edge.
  makeimage("three", 3, 3);
  Gfx::resizeimage("three", 0.6);
  const platform::BitmapData& small = *Gfx::images[0];
  ASSERT_EQ(small.width(), 1);
  ASSERT_EQ(small.height(), 1);
  EXPECT_EQ(small.getPixel32(0, 0), marked(0, 0));
}

TEST_F(GfxImages, ResizeKeepsTransparentColours) {
  Gfx::createimage("clear", 1, 1);
  Gfx::images[0]->setPixel32(0, 0, 0x00FF0000);
  Gfx::resizeimage("clear", 3);
  EXPECT_EQ(Gfx::images[0]->getPixel32(2, 2), 0x00FF0000u);
}

TEST_F(GfxImages, ResizeOfAnUnknownNameResizesImageZero) {
  makeimage("first", 2, 2);
  makeimage("second", 2, 2);
  Gfx::resizeimage("nobody", 2);
  EXPECT_EQ(Gfx::images[0]->width(), 4);
  EXPECT_EQ(Gfx::images[1]->width(), 2);
}

TEST_F(GfxImages, ResizeRefusesNoImagesAndEmptyResults) {
  EXPECT_EQ(raisedText([] { Gfx::resizeimage("x", 2); }),
            "ERROR: In resizeimage, cannot find image \"x\", and there are no images at all.");
  makeimage("four", 4, 4);
  EXPECT_EQ(raisedText([] { Gfx::resizeimage("four", 0.2); }),
            "ERROR: In resizeimage, cannot resize image \"four\" by 0.2: it would be 0 by 0 "
            "pixels.");
  EXPECT_EQ(raisedText([] { Gfx::resizeimage("four", -1); }),
            "ERROR: In resizeimage, cannot resize image \"four\" by -1: it would be -4 by -4 "
            "pixels.");
  EXPECT_EQ(raisedText([] { Gfx::resizeimage("four", 1e300); }),
            "ERROR: In resizeimage, cannot resize image \"four\" by 1e+300: it would be 4e+300 by "
            "4e+300 pixels, which is too large.");
  EXPECT_EQ(Gfx::images[0]->width(), 4);
}

// Resizing the image that is the draw target moves the target (for shapes, images and text) to
// the new picture instead of leaving it on the disposed one.
TEST_F(GfxImages, ResizeOfTheDrawTargetMovesTheTarget) {
  makeimage("canvas", 4, 4);
  makeimage("stamp", 1, 1);
  Gfx::drawtoimage("canvas");
  Gfx::resizeimage("canvas", 2);
  EXPECT_EQ(Gfx::drawto, Gfx::images[0]);
  EXPECT_EQ(lanthorn::Text::drawto, Gfx::images[0]);
  Gfx::drawimage(7, 7, "stamp");
  EXPECT_EQ(Gfx::images[0]->getPixel32(7, 7), marked(0, 0));
  // Another image's resize leaves the target alone.
  Gfx::resizeimage("stamp", 2);
  EXPECT_EQ(Gfx::drawto, Gfx::images[0]);
}

// Rotating a 40x20 image by 90 degrees about its centre (20, 10) and drawing it at (100, 50)
// takes the image's corner (0, 0) to about (130, 40): its top-left pixel lands on (129, 40).
TEST_F(GfxImages, RotationNinetyTurnsAboutTheCentre) {
  makeimage("pic", 40, 20);
  Gfx::rotation(90);
  EXPECT_TRUE(Gfx::transform);
  Gfx::drawimage(100, 50, "pic");
  EXPECT_EQ(screenpixel(129, 40), marked(0, 0));
  EXPECT_EQ(screenpixel(110, 79), marked(39, 19));
  EXPECT_EQ(screenpixel(129, 79), marked(39, 0));
  EXPECT_EQ(screenpixel(110, 40), marked(0, 19));
  // Exactly the 20x40 area is covered.
  int covered = 0;
  for (int y = 0; y < 216; ++y)
    for (int x = 0; x < 384; ++x)
      if (screenpixel(x, y) != 0xFF000000u) {
        ++covered;
        EXPECT_TRUE(x >= 110 && x < 130 && y >= 40 && y < 80) << x << "," << y;
      }
  EXPECT_EQ(covered, 800);
  EXPECT_TRUE(Gfx::shapematrix.a == 1 && Gfx::shapematrix.b == 0 && Gfx::shapematrix.tx == 0);
}

TEST_F(GfxImages, RotationPivotsAreReadInsideTheImage) {
  makeimage("pic", 40, 20);
  // About the top-left corner: (0, 0) stays at the drawing position, the image swings down-left.
  Gfx::rotation(90, Gfx::LEFT, Gfx::TOP);
  Gfx::drawimage(100, 50, "pic");
  EXPECT_EQ(screenpixel(99, 50), marked(0, 0));
  EXPECT_EQ(screenpixel(80, 89), marked(39, 19));
  // A pivot of 0 stands for 0 as well.
  testsupport::resetImageScreen(384, 216);
  makeimage("pic", 40, 20);
  Gfx::rotation(90, 0, 0);
  Gfx::drawimage(100, 50, "pic");
  EXPECT_EQ(screenpixel(99, 50), marked(0, 0));
}

TEST_F(GfxImages, ScaleTwoAboutTheCentreThenBackToTheFastPath) {
  makeimage("pic", 4, 2);
  Gfx::scale(2, 2);
  Gfx::drawimage(10, 10, "pic");
  // About the centre (2, 1): the image covers (8, 9) up to (16, 13).
  EXPECT_EQ(screenpixel(8, 9), marked(0, 0));
  EXPECT_EQ(screenpixel(9, 10), marked(0, 0));
  EXPECT_EQ(screenpixel(15, 12), marked(3, 1));
  EXPECT_EQ(screenpixel(7, 9), 0xFF000000u);
  EXPECT_EQ(screenpixel(16, 12), 0xFF000000u);
  EXPECT_EQ(screenpixel(8, 13), 0xFF000000u);
  Gfx::scale(1, 1);
  EXPECT_FALSE(Gfx::transform);
  EXPECT_EQ(Gfx::imagescalexpivot, Gfx::CENTER);  // pivots stay, they do not count
}

TEST_F(GfxImages, ImageAlphaHalfOfWhiteOverBlack) {
  Gfx::createimage("white", 2, 2);
  Gfx::images[0]->fillRect({0, 0, 2, 2}, 0xFFFFFFFF);
  Gfx::imagealpha(0.5);
  EXPECT_TRUE(Gfx::coltransform);
  Gfx::drawimage(0, 0, "white");
  const uint32_t p = screenpixel(1, 1);
  EXPECT_EQ(p >> 24, 0xFFu);
  for (int shift : {0, 8, 16}) {
    const int channel = int((p >> shift) & 0xFF);
    EXPECT_NEAR(channel, 128, 1) << std::hex << p;
  }
  EXPECT_EQ(screenpixel(2, 2), 0xFF000000u);
  Gfx::imagealpha(1);
  EXPECT_FALSE(Gfx::coltransform);
}

TEST_F(GfxImages, ImageColorMultipliesEachChannel) {
  Gfx::createimage("white", 1, 1);
  Gfx::images[0]->fillRect({0, 0, 1, 1}, 0xFFFFFFFF);
  Gfx::createimage("grey", 1, 1);
  Gfx::images[1]->fillRect({0, 0, 1, 1}, 0xFF808080);
  Gfx::imagecolor(0x80FF00);
  EXPECT_DOUBLE_EQ(Gfx::imageredmult, 128.0 / 255);
  Gfx::drawimage(0, 0, "white");
  Gfx::drawimage(1, 0, "grey");
  EXPECT_EQ(screenpixel(0, 0), 0xFF80FF00u);
  EXPECT_EQ(screenpixel(1, 0), 0xFF408000u);
  Gfx::imagecolor();
  EXPECT_EQ(Gfx::imageredmult, 1);
  EXPECT_EQ(Gfx::imagebluemult, 1);
  EXPECT_FALSE(Gfx::coltransform);
}

// The colour multipliers alone take the transformed path: no truncation of the position.
TEST_F(GfxImages, ColourAlonePlacesAtTheUnroundedPosition) {
  makeimage("row", 3, 1);
  Gfx::imagecolor(0xFEFFFF);  // red 254/255 (the marks have no red): the transformed path
  Gfx::drawimage(-0.5, 0, "row");
  // Pixel centre 0.5 maps to source 1.0: column 1, where the fast path would show column 0.
  EXPECT_EQ(screenpixel(0, 0), marked(1, 0));
}

// A half turn with a mirror scale flips the picture exactly: every row and column lands whole,
// with no one-pixel shift anywhere, although the turn uses 3.1415 for pi.
TEST_F(GfxImages, HalfTurnWithMirrorScaleFlipsExactly) {
  const int w = 384, h = 216;
  struct Case {
    double angle, sx, sy;
    bool fliprows, flipcolumns;
  };
  const Case cases[] = {
      {180, -1, 1, true, false},
      {180, 1, -1, false, true},
      {0, -1, -1, true, true},
  };
  for (const Case& c : cases) {
    testsupport::resetImageScreen(w, h);
    makeimage("buffer", w, h);
    Gfx::rotation(c.angle);
    Gfx::scale(c.sx, c.sy);
    Gfx::drawimage(0, 0, "buffer");
    Gfx::reset();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = c.flipcolumns ? w - 1 - x : x;
        const int sy = c.fliprows ? h - 1 - y : y;
        if (screenpixel(x, y) != marked(sx, sy)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.angle << " " << c.sx << " " << c.sy;
  }
}

// The top-bottom mirror of the toy: "buffer" drawn at (0, -hh) and then flipped at (0, hh).
TEST_F(GfxImages, TopBottomMirrorMeetsOnTheCentreLine) {
  const int w = 384, h = 216;
  makeimage("buffer", w, h);
  Gfx::drawimage(0, -h / 2, "buffer");
  Gfx::rotation(180);
  Gfx::scale(-1, 1);
  Gfx::drawimage(0, h / 2, "buffer");
  Gfx::reset();
  for (int x : {0, 191, 383}) {
    EXPECT_EQ(screenpixel(x, 0), marked(x, h / 2));
    EXPECT_EQ(screenpixel(x, h / 2 - 1), marked(x, h - 1));
    EXPECT_EQ(screenpixel(x, h / 2), marked(x, h - 1));
    EXPECT_EQ(screenpixel(x, h - 1), marked(x, h / 2));
  }
}

TEST_F(GfxImages, ResetPutsEverythingBackWithPivotsAtZero) {
  Gfx::rotation(30, 5, 6);
  Gfx::scale(2, 3);
  Gfx::imagealpha(0.25);
  Gfx::imagecolor(0x102030);
  Gfx::reset();
  EXPECT_FALSE(Gfx::transform);
  EXPECT_FALSE(Gfx::coltransform);
  EXPECT_EQ(Gfx::imagerotate, 0);
  EXPECT_EQ(Gfx::imagerotatexpivot, 0);
  EXPECT_EQ(Gfx::imagescaleypivot, 0);
  EXPECT_EQ(Gfx::imagexscale, 1);
  EXPECT_EQ(Gfx::imagealphamult, 1);
  EXPECT_EQ(Gfx::imagegreenmult, 1);
}

TEST_F(GfxImages, ResetIfClearOnlyClearsFlagsAtIdentity) {
  Gfx::rotation(0);
  EXPECT_FALSE(Gfx::transform);
  Gfx::rotation(10);
  Gfx::scale(1, 1);
  EXPECT_TRUE(Gfx::transform);  // the rotation is still in force
  Gfx::imagealpha(0.5);
  Gfx::imagecolor();
  EXPECT_TRUE(Gfx::coltransform);
  Gfx::transform = false;
  Gfx::reset_ifclear();  // never sets a flag
  EXPECT_FALSE(Gfx::transform);
}

TEST_F(GfxImages, MissingNamesRaiseTheirTexts) {
  makeimage("known", 2, 2);
  Gfx::imagenum = 0;
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {[] { Gfx::drawimage(0, 0, "ghost"); }, "ERROR: In drawimage, cannot find image \"ghost\"."},
      {[] { Gfx::imagewidth("ghost"); }, "ERROR: In imagewidth, cannot find image \"ghost\"."},
      {[] { Gfx::imageheight("ghost"); }, "ERROR: In imageheight, cannot find image \"ghost\"."},
      {[] { Gfx::grabimagefromscreen("ghost", 0, 0); },
       "ERROR: In grabimagefromscreen, \"ghost\" does not exist. You need to create an image "
       "label first before using this function."},
      {[] { Gfx::grabimagefromimage("ghost", "known", 0, 0); },
       "ERROR: In grabimagefromimage, \"ghost\" does not exist. You need to create an image "
       "label first before using this function."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedText(c.call), c.text);
    EXPECT_EQ(Gfx::imagenum, 0);
  }
}

TEST_F(GfxImages, AlignmentWithNoImageRaises) {
  EXPECT_EQ(Gfx::imagealignx(12), 12);  // a coordinate needs no image
  EXPECT_EQ(raisedText([] { Gfx::imagealignx(Gfx::CENTER); }),
            "ERROR: In imagealignx, there is no image to align to. Create or load an image "
            "first.");
  EXPECT_EQ(raisedText([] { Gfx::imagealignonimagey(Gfx::BOTTOM); }),
            "ERROR: In imagealignonimagey, there is no image to align to. Create or load an "
            "image first.");
}

TEST_F(GfxImages, GrabFromScreenReadsTheOffScreenPictureWhateverTheTarget) {
  Gfx::backbuffer->setPixel32(5, 6, 0xFF123456);
  Gfx::createimage("grab", 3, 3);
  Gfx::drawtoimage("grab");
  Gfx::grabimagefromscreen("grab", 4, 5.9);
  EXPECT_EQ(Gfx::images[0]->getPixel32(1, 1), 0xFF123456u);
  EXPECT_EQ(Gfx::images[0]->getPixel32(0, 0), 0xFF000000u);
}

TEST_F(GfxImages, GrabFromImageRectangles) {
  makeimage("source", 8, 8);
  Gfx::createimage("dest", 3, 2);
  // Both sides 0: a rectangle the size of the destination.
  Gfx::grabimagefromimage("dest", "source", 2, 3);
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), marked(2, 3));
  EXPECT_EQ(Gfx::images[1]->getPixel32(2, 1), marked(4, 4));
  EXPECT_EQ(Gfx::imagenum, 1);
  // One side 0: nothing is copied.
  Gfx::images[1]->fillRect({0, 0, 3, 2}, 0);
  Gfx::grabimagefromimage("dest", "source", 0, 0, 0, 5);
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), 0u);
  // A given rectangle.
  Gfx::grabimagefromimage("dest", "source", 1, 1, 1, 1);
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), marked(1, 1));
  EXPECT_EQ(Gfx::images[1]->getPixel32(1, 0), 0u);
}

TEST_F(GfxImages, GrabFromAnUnknownImageTracesAndUsesImageZero) {
  makeimage("zero", 4, 4);
  Gfx::createimage("dest", 2, 2);
  testsupport::TraceCapture traces;
  Gfx::grabimagefromimage("dest", "nowhere", 1, 1);
  ASSERT_EQ(traces.messages().size(), 1u);
  EXPECT_EQ(traces.messages()[0], "ERROR: No image called \"nowhere\" found.");
  EXPECT_EQ(traces.lines()[0].rfind("Gfx.cpp:", 0), 0u);
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), marked(1, 1));
}

TEST_F(GfxImages, RegisteringANameAgainRepointsIt) {
  makeimage("same", 2, 2);
  Gfx::createimage("same", 5, 5);
  Gfx::createimage("later", 1, 1);
  EXPECT_EQ(Gfx::imageindex.at("same"), 1);
  EXPECT_EQ(Gfx::imageindex.at("later"), 2);
  EXPECT_EQ(Gfx::images.size(), 3u);
  Gfx::drawimage(0, 0, "same");
  EXPECT_EQ(screenpixel(0, 0), 0xFF000000u);  // the blank second picture was drawn
}

TEST_F(GfxImages, DrawToImageTargets) {
  EXPECT_EQ(raisedText([] { Gfx::drawtoimage("any"); }),
            "ERROR: In drawtoimage, cannot draw to image \"any\": there are no images at all. "
            "Create or load an image first.");
  EXPECT_TRUE(Gfx::drawingtoscreen);
  EXPECT_EQ(Gfx::drawto, Gfx::backbuffer);
  makeimage("zero", 2, 2);
  makeimage("one", 2, 2);
  Gfx::drawtoimage("one");
  EXPECT_FALSE(Gfx::drawingtoscreen);
  EXPECT_EQ(Gfx::imagenum, 1);
  EXPECT_EQ(Gfx::drawto, Gfx::images[1]);
  EXPECT_EQ(lanthorn::Text::drawto, Gfx::images[1]);
  Gfx::drawtoimage("never registered");
  EXPECT_EQ(Gfx::imagenum, 0);
  EXPECT_EQ(Gfx::drawto, Gfx::images[0]);
  EXPECT_EQ(lanthorn::Text::drawto, Gfx::images[0]);
}

TEST_F(GfxImages, DrawingSkipTestDrawsNothing) {
  makeimage("pic", 2, 2);
  Gfx::clearscreeneachframe = false;
  Gfx::skiprender = true;
  Gfx::drawimage(0, 0, "ghost");  // not even the missing name is noticed
  Gfx::drawimage(0, 0, "pic");
  EXPECT_EQ(screenpixel(0, 0), 0xFF000000u);
  // Drawing into an image is not skipped.
  Gfx::createimage("canvas", 2, 2);
  Gfx::drawtoimage("canvas");
  Gfx::drawimage(0, 0, "pic");
  EXPECT_EQ(Gfx::images[1]->getPixel32(0, 0), marked(0, 0));
}

// Drawing an image into itself through a transform reads the picture as it was before the draw.
TEST_F(GfxImages, DrawingAnImageIntoItself) {
  makeimage("self", 4, 1);
  Gfx::drawtoimage("self");
  Gfx::scale(-1, 1);
  Gfx::drawimage(0, 0, "self");
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Gfx::images[0]->getPixel32(x, 0), marked(3 - x, 0));
}

TEST_F(GfxImages, DrawingFarOffTheTargetDrawsNothing) {
  makeimage("pic", 4, 4);
  Gfx::rotation(45);
  for (double at : {-1e12, 1e12, 3e9, -3e9}) {
    Gfx::drawimage(at, 5, "pic");
    Gfx::drawimage(5, at, "pic");
  }
  Gfx::reset();
  Gfx::drawimage(1e300, 0, "pic");
  Gfx::drawimage(std::nan(""), 0, "pic");
  for (int y = 0; y < 216; ++y)
    for (int x = 0; x < 384; ++x)
      if (!(x < 4 && y < 4)) {
        ASSERT_EQ(screenpixel(x, y), 0xFF000000u) << x << "," << y;
      }
}

class GfxImagesLoad : public GfxImages {
 protected:
  void SetUp() override {
    GfxImages::SetUp();
    std::filesystem::create_directories(dir_ / "data/graphics");
    // A 3x2 picture whose first pixel is a fully transparent red.
    testsupport::writePng(dir_ / "data/graphics/fixture.png", 3, 2,
                          {0x00FF0000, 0xFF00FF00, 0x800000FF, 0xFFFFFFFF, 0xFF000000, 0x01020304});
    testsupport::writePng(dir_ / "data/graphics/opaque.png", 1, 1, {0xFF336699},
                          testsupport::PngKind::Rgb8);
    std::ofstream manifest(dir_ / "manifest");
    for (const char* id : {"data/graphics/fixture.png", "data/graphics/opaque.png"}) {
      manifest << id << "\tIMAGE\t" << id << "\n";
    }
    manifest.close();
    platform::Assets::initializeFrom((dir_ / "manifest").string());
  }
  void TearDown() override {
    testsupport::TraceCapture quiet;
    platform::Assets::initializeFrom("");
    GfxImages::TearDown();
  }
  testsupport::ScratchDir dir_;
};

TEST_F(GfxImagesLoad, LoadsACopyThatKeepsTransparentColours) {
  Gfx::loadimage("fixture");
  ASSERT_EQ(Gfx::images.size(), 1u);
  const platform::BitmapData& image = *Gfx::images[0];
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.height(), 2);
  EXPECT_TRUE(image.transparent());
  EXPECT_EQ(image.getPixel32(0, 0), 0x00FF0000u);
  EXPECT_EQ(image.getPixel32(2, 0), 0x800000FFu);
  EXPECT_EQ(image.getPixel32(2, 1), 0x01020304u);
  // The registry holds its own copy; the asset store's cached picture is in buffer.
  EXPECT_NE(Gfx::images[0], Gfx::buffer);
  EXPECT_EQ(Gfx::buffer, platform::Assets::getBitmapData("data/graphics/fixture.png"));
  Gfx::images[0]->setPixel32(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(Gfx::buffer->getPixel32(0, 0), 0x00FF0000u);
}

TEST_F(GfxImagesLoad, AnOpaqueFileLoadsIntoATransparentImage) {
  Gfx::loadimage("opaque");
  EXPECT_TRUE(Gfx::images[0]->transparent());
  EXPECT_EQ(Gfx::images[0]->getPixel32(0, 0), 0xFF336699u);
}

TEST_F(GfxImagesLoad, AMissingAssetRaisesAndRegistersNothing) {
  testsupport::TraceCapture traces;
  EXPECT_EQ(raisedText([] { Gfx::loadimage("absent"); }),
            "ERROR: In loadimage, cannot find data/graphics/absent.png.");
  EXPECT_EQ(traces.messages().size(), 1u);  // the asset store's own line
  EXPECT_TRUE(Gfx::images.empty());
  EXPECT_TRUE(Gfx::imageindex.empty());
}

}  // namespace
