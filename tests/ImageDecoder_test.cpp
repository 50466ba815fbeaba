/*
 * Tests decodePngFile against PNGs that the test helpers write into a scratch directory. Each
 * supported pixel layout must decode to the same straight ARGB values, and every damaged,
 * truncated, missing or oversized file must raise platform::Error instead of crashing. The
 * bad-file tests start from a valid file written by writePng, read it back as bytes and corrupt it
 * at fixed offsets of the PNG layout before writing it again.
 */
#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Trace.h"
#include "tests/support/PngFile.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TraceCapture.h"

using platform::decodePngFile;
using testsupport::PngKind;
using testsupport::writePng;

namespace {

// A 3x2 picture: a fully transparent red pixel (which must keep its colour), a half-transparent
// green one, opaque blue, white and black, and a nearly transparent grey.
const std::vector<uint32_t> kPixels = {0x00FF0000, 0x8000FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF000000, 0x01808080};

// One parameter set: label names the instantiated test, kind picks the layout writePng uses, and
// transparent is what bmp->transparent() must report for that layout.
struct KindCase {
  const char* label;
  PngKind kind;
  bool transparent;
};

class ImageDecoderPngKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ImageDecoderPngKinds, DecodesToStraightArgb) {
  const KindCase& c = GetParam();
  testsupport::ScratchDir dir;
  const auto file = dir / "picture.png";
  // writePng gets width 3, height 2 and the six pixels in row-major order.
  writePng(file, 3, 2, kPixels, c.kind);
  const auto bmp = decodePngFile(file.string());
  ASSERT_EQ(bmp->width(), 3);
  ASSERT_EQ(bmp->height(), 2);
  EXPECT_EQ(bmp->transparent(), c.transparent);
  // Pixel i lies at column i % 3 and row i / 3, so i = 4 is (1, 1), the opaque black one.
  for (int i = 0; i < 6; ++i) {
    uint32_t want = kPixels[size_t(i)];
    // A grayscale file keeps one level per pixel, which the test takes from the low (blue) byte
    // and repeats into all three channels, so 0xFF0000FF becomes 0xFFFFFF.
    if (c.kind == PngKind::Gray8) want = 0x010101u * (want & 0xFF);
    // Layouts without alpha must decode as fully opaque, so 0x8000FF00 from the RGB file is
    // expected as 0xFF00FF00.
    if (!c.transparent) want |= 0xFF000000u;
    EXPECT_EQ(bmp->getPixel32(i % 3, i / 3), want) << "pixel " << i;
  }
}

// The lambda turns each label into the test's name, so labels must be unique and use only
// characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(ImageDecoder, ImageDecoderPngKinds,
                         ::testing::Values(KindCase{"rgba", PngKind::Rgba8, true},
                                           KindCase{"rgb_is_opaque", PngKind::Rgb8, false},
                                           KindCase{"gray_is_opaque", PngKind::Gray8, false},
                                           KindCase{"rgba16", PngKind::Rgba16, true},
                                           KindCase{"palette_with_trns", PngKind::PaletteTrns,
                                                    true},
                                           KindCase{"interlaced", PngKind::Rgba8Interlaced, true}),
                         [](const auto& test) { return std::string(test.param.label); });

// Without a kind writePng uses its default layout; pixel (0,0) must keep its red under zero alpha,
// and getPixel must give that colour with the alpha byte gone.
TEST(ImageDecoder, FullyTransparentRedKeepsItsColour) {
  testsupport::ScratchDir dir;
  writePng(dir / "red.png", 3, 2, kPixels);
  const auto bmp = decodePngFile((dir / "red.png").string());
  EXPECT_EQ(bmp->getPixel32(0, 0), 0x00FF0000u);
  EXPECT_EQ(bmp->getPixel(0, 0), 0xFF0000u);
}

// Every way a file can be unreadable ends in platform::Error naming the file, never a crash.
TEST(ImageDecoder, BadFilesThrowWithTheirPath) {
  testsupport::ScratchDir dir;
  std::vector<uint32_t> big(64 * 48);
  // Each pixel is opaque, with its colour bits taken from a multiplicative hash of its index, so
  // the image data varies from pixel to pixel.
  for (size_t i = 0; i < big.size(); ++i) big[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  writePng(dir / "good.png", 64, 48, big);
  const auto good = testsupport::readBytes(dir / "good.png");

  struct BadCase {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* says;
  };
  // Returns the first n bytes of the good file; n must not exceed its size.
  auto cut = [&](size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
  auto flipped = good;
  flipped[good.size() / 2] ^= 0xFF;  // inside the image data: a CRC or inflate failure
  auto badHeaderCrc = good;
  badHeaderCrc[29] ^= 0x01;  // the IHDR chunk's CRC
  // The first two must be reported as not PNG at all. The rest keep the 8-byte signature and break
  // the chunks after it: cut(20) ends inside IHDR, and cut(size - 12) drops the 12-byte IEND
  // chunk.
  const std::vector<BadCase> cases = {
      {"empty.png", {}, "is not a PNG image"},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "is not a PNG image"},
      {"signature_only.png", cut(8), "damaged or truncated"},
      {"half_header.png", cut(20), "damaged or truncated"},
      {"half_data.png", cut(good.size() / 2), "damaged or truncated"},
      {"no_end.png", cut(good.size() - 12), "damaged or truncated"},
      {"flipped.png", flipped, "damaged or truncated"},
      {"header_crc.png", badHeaderCrc, "damaged or truncated"},
  };
  for (const BadCase& c : cases) {
    const auto path = (dir / c.name).string();
    testsupport::writeBytes(path, c.bytes);
    try {
      decodePngFile(path);
      // Reached only when decodePngFile returns; an exception other than platform::Error escapes
      // the catch and fails the test as well.
      ADD_FAILURE() << c.name << " decoded";
    } catch (const platform::Error& e) {
      const std::string text = e.what();
      // The message must contain both the full path and the phrase for its kind of failure.
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
  }
  try {
    decodePngFile((dir / "missing.png").string());
    ADD_FAILURE() << "a missing file decoded";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open the image file"), std::string::npos);
  }
}

TEST(ImageDecoder, RefusesAHugeDeclaredSizeBeforeAllocating) {
  // A valid 1x1 file whose header is rewritten to claim 60000x60000 pixels (CRC fixed up).
  testsupport::ScratchDir dir;
  writePng(dir / "one.png", 1, 1, {0xFFFFFFFF});
  auto bytes = testsupport::readBytes(dir / "one.png");
  // Writes v big-endian, as PNG stores its integers, at byte offset at.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = (unsigned char)(v >> (24 - 8 * i));
  };
  // Width sits at offset 16 and height at 20, after the 8 signature bytes and the IHDR length and
  // type.
  put32(16, 60000);
  put32(20, 60000);
  uint32_t crc = 0xFFFFFFFFu;  // CRC-32 of "IHDR" and its 13 data bytes
  // Bytes 12 to 28 are the chunk type and its 13 data bytes. The loop is the bitwise reflected
  // CRC-32, and the final XOR written at offset 29 completes it, so the header passes its check.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put32(29, crc ^ 0xFFFFFFFFu);
  testsupport::writeBytes(dir / "huge.png", bytes);
  // Only the exception type is checked; the file's image data still describes a single pixel.
  EXPECT_THROW(decodePngFile((dir / "huge.png").string()), platform::Error);
}

}  // namespace
