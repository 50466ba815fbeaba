/*
 * Measures and rasterises the field's text with FreeType, and caches both results against the
 * text, the font found for the family, the size capped at kMaxSize and the bold flag. layout()
 * decodes the text into lines and walks each line's glyphs without rendering, which gives the
 * widest advance and the number of lines times the line height. mask() renders the glyphs with the
 * same walk, places them from the gutter and each line's baseline, clips them to the box and
 * merges their grey coverage into one tight 8-bit mask; the mask is made again when the box size
 * changes. renderTo maps each target pixel it reaches back through the inverted matrix into that
 * mask and blends the text colour with the sampled coverage. Both caches are mutable so the const
 * getters can fill them, and setters need not clear them because the keys are compared on every
 * call.
 */
#include "platform/TextField.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Decodes UTF-8 into code points; a byte that starts no valid sequence stands for itself.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = b0;
    // The lead byte's high bits give the number of continuation bytes: 110xxxxx has one, 1110xxxx
    // two and 11110xxx three. Bytes 0x80–0xBF and 0xF8–0xFF leave extra at 0 and fail the check
    // below. For example, "é" is C3 A9: cp starts at 0x03, and A9 adds (0x03 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    }
    bool ok = b0 < 0x80 || extra > 0;
    // The continuation bytes must all lie inside the string. A sequence cut short at the end emits
    // only its lead byte, and each byte after it is then examined again on its own.
    ok = ok && i + extra < n;
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      // The raw byte becomes the code point, so a stray 0xFF is taken as U+00FF.
      out.push_back(b0);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Splits into lines at "\n", "\r" and "\r\n"; there is always at least one line.
std::vector<std::vector<uint32_t>> splitLines(const std::string& text) {
  std::vector<std::vector<uint32_t>> lines(1);
  const std::vector<uint32_t> cps = decodeUtf8(text);
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == '\r' || cps[i] == '\n') {
      // "\r\n" uses up both characters for one break. A trailing break still opens an empty last
      // line, so "a\n" gives two lines, "a" and an empty one, and it measures two lines high.
      if (cps[i] == '\r' && i + 1 < cps.size() && cps[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(cps[i]);
    }
  }
  return lines;
}

struct Metrics {
  int ascent = 0;
  int descent = 0;
};

// Sets the face to the size and gives its line metrics in whole pixels.
Metrics setSize(FT_Face face, int size) {
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
  const FT_Size_Metrics& m = face->size->metrics;
  // The metrics are in 26.6 fixed point; adding 63 and shifting by 6 rounds up to whole pixels.
  // The descender is negative and is negated here. Example: an ascender of 700 (10.94 px) gives
  // (763 >> 6) = 11.
  return {int((m.ascender + 63) >> 6), int((-m.descender + 63) >> 6)};
}

// Loads one glyph (emboldened when the format asks for bold and the face is not bold);
// false when the face cannot load it.
bool loadGlyph(FT_Face face, FT_UInt index, bool embolden, bool render) {
  // FT_LOAD_NO_BITMAP forces the outline, so that emboldening and rendering always work on vector
  // glyphs and embedded bitmaps are never used.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  // When measuring, render is false, and loading alone fills in the advance.
  if (render && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  return true;
}

// Walks the glyphs of one line, calling visit(pen in 26.6 units, glyph slot) for each, and
// returns the line's advance in 26.6 units.
template <typename Visit>
FT_Pos walkLine(FT_Face face, const std::vector<uint32_t>& line, bool embolden, bool render,
                Visit&& visit) {
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  const bool kerning = FT_HAS_KERNING(face);
  for (uint32_t cp : line) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Kerning applies only between two glyphs the face has. Index 0 is the face's missing-glyph
    // slot: it takes no kerning but is still loaded and drawn.
    if (kerning && previous && index) {
      FT_Vector delta;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
    }
    // A glyph that fails to load adds no advance and does not become the previous glyph for
    // kerning.
    if (!loadGlyph(face, index, embolden, render)) continue;
    visit(pen, face->glyph);
    pen += face->glyph->advance.x;
    previous = index;
  }
  return pen;
}

}  // namespace

TextField::LayoutKey TextField::currentKey() const {
  LayoutKey key;
  key.text = text_;
  // The key holds whatever Font::find returns now, so a change in that result makes the keys
  // differ and the cache is rebuilt.
  key.font = Font::find(format_.font, format_.bold);
  // The key holds the capped size, so every size above kMaxSize measures and draws the same.
  key.size = std::min(format_.size, kMaxSize);
  key.bold = format_.bold;
  return key;
}

const TextField::Layout& TextField::layout() const {
  LayoutKey key = currentKey();
  if (layout_.valid && layout_.key == key) return layout_;
  // The cache is reset and marked valid before the early return, so a missing font or a size below
  // 1 is cached as 0 by 0.
  layout_ = Layout{};
  layout_.key = std::move(key);
  layout_.valid = true;
  const LayoutKey& k = layout_.key;
  if (!k.font || k.size < 1) return layout_;
  auto face = static_cast<FT_Face>(k.font->face());
  const Metrics metrics = setSize(face, k.size);
  // The outline is emboldened only when bold is asked for and the registered font is not bold
  // itself.
  const bool embolden = k.bold && !k.font->bold;
  const auto lines = splitLines(k.text);
  FT_Pos widest = 0;
  for (const auto& line : lines) {
    widest = std::max(widest, walkLine(face, line, embolden, false, [](FT_Pos, FT_GlyphSlot) {}));
  }
  // The advance is converted from 26.6 to the nearest whole pixel: 1000 (15.6 px) gives (1032 >>
  // 6) = 16.
  layout_.width = double((widest + 32) >> 6);
  // Empty lines count toward the height too; the gutter is not included.
  layout_.height = double(lines.size()) * (metrics.ascent + metrics.descent);
  return layout_;
}

double TextField::textWidth() const {
  return layout().width;
}
double TextField::textHeight() const {
  return layout().height;
}

const TextField::Mask& TextField::mask() const {
  LayoutKey key = currentKey();
  // Unlike the layout, the mask also depends on the box, because glyphs are clipped to it.
  if (mask_.valid && mask_.key == key && mask_.boxWidth == boxWidth_ &&
      mask_.boxHeight == boxHeight_) {
    return mask_;
  }
  mask_ = Mask{};
  mask_.key = std::move(key);
  mask_.boxWidth = boxWidth_;
  mask_.boxHeight = boxHeight_;
  mask_.valid = true;
  const LayoutKey& k = mask_.key;
  if (!k.font || k.size < 1) return mask_;
  auto face = static_cast<FT_Face>(k.font->face());
  const Metrics metrics = setSize(face, k.size);
  const bool embolden = k.bold && !k.font->bold;
  const auto lines = splitLines(k.text);
  // The box is capped at 1e6 before it is converted to int.
  const int boxW = int(std::min(boxWidth_, 1e6)), boxH = int(std::min(boxHeight_, 1e6));

  // Where each glyph's picture lands in the field, clipped to the box.
  struct Placed {
    int x, y;
    FT_Bitmap bitmap;
    std::vector<uint8_t> pixels;
  };
  std::vector<Placed> placed;
  // The bounds start inverted, so the first placed glyph sets them. If no glyph is placed they
  // stay inverted, and the check after the loop catches that.
  int x0 = boxW, y0 = boxH, x1 = 0, y1 = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int baseline = kGutter + int(i) * (metrics.ascent + metrics.descent) + metrics.ascent;
    // Each later line lies lower still, so the first line whose top is at or below the box's
    // bottom ends the loop.
    if (baseline - metrics.ascent >= boxH) break;
    walkLine(face, lines[i], embolden, true, [&](FT_Pos pen, FT_GlyphSlot slot) {
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
      Placed p;
      // The pen is rounded to the nearest pixel and shifted by the glyph's left bearing. The top
      // row is the baseline minus bitmap_top.
      p.x = kGutter + int((pen + 32) >> 6) + slot->bitmap_left;
      p.y = baseline - slot->bitmap_top;
      // A glyph wholly outside the box is dropped. A glyph partly outside is kept and clipped when
      // the glyphs are merged.
      if (p.x >= boxW || p.y >= boxH || p.x + int(bm.width) <= 0 || p.y + int(bm.rows) <= 0) {
        return;
      }
      p.bitmap = bm;
      // The pixels are copied row by row into a tight width-stride buffer, because the slot is
      // reused by the next glyph load and its pitch may differ from the width.
      p.pixels.resize(size_t(bm.width) * bm.rows);
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
        std::copy(src, src + bm.width, p.pixels.begin() + std::ptrdiff_t(r * bm.width));
      }
      // The bounding box grows only by the part of each glyph inside the field's box.
      x0 = std::min(x0, std::max(0, p.x));
      y0 = std::min(y0, std::max(0, p.y));
      x1 = std::max(x1, std::min(boxW, p.x + int(bm.width)));
      y1 = std::max(y1, std::min(boxH, p.y + int(bm.rows)));
      placed.push_back(std::move(p));
    });
  }
  if (x0 >= x1 || y0 >= y1) return mask_;
  mask_.x = x0;
  mask_.y = y0;
  mask_.w = x1 - x0;
  mask_.h = y1 - y0;
  // The coverage is row-major, w bytes per row, and starts at 0 everywhere.
  mask_.coverage.assign(size_t(mask_.w) * size_t(mask_.h), 0);
  for (const Placed& p : placed) {
    for (unsigned r = 0; r < p.bitmap.rows; ++r) {
      const int row = p.y + int(r) - y0;
      if (row < 0 || row >= mask_.h) continue;
      for (unsigned c = 0; c < p.bitmap.width; ++c) {
        const int column = p.x + int(c) - x0;
        if (column < 0 || column >= mask_.w) continue;
        uint8_t& m = mask_.coverage[size_t(row) * size_t(mask_.w) + size_t(column)];
        // Where glyphs overlap, the higher coverage is kept rather than the sum, so each value
        // stays within 0–255.
        m = std::max(m, p.pixels[size_t(r) * p.bitmap.width + c]);
      }
    }
  }
  return mask_;
}

void TextField::renderTo(BitmapData& target, const Matrix& matrix,
                         const ColorTransform* colorTransform, bool smoothing) const {
  const Mask& m = mask();
  if (m.w <= 0 || m.h <= 0 || target.disposed()) return;
  // The mapping runs from target pixels back into the mask, so it needs an inverse.
  if (!matrix.isFiniteAndInvertible()) return;
  // The text's colour, made opaque, through the colour transform.
  uint32_t colour = 0xFF000000u | format_.color;
  if (colorTransform && !colorTransform->isIdentity()) {
    colour = colorTransform->transformArgb(colour);
  }
  // A colour made fully transparent by the colour transform draws nothing.
  if ((colour >> 24) == 0) return;

  // The target pixels the mask can reach.
  const Matrix inv = matrix.inverted();
  // The loop is limited to the target pixels that pixelsTouched returns for the mask's rectangle
  // under the matrix.
  const PixelBox box = pixelsTouched(matrix, {double(m.x), double(m.y), double(m.w), double(m.h)},
                                     target.width(), target.height());
  const int tx0 = box.x0, ty0 = box.y0, tx1 = box.x1, ty1 = box.y1;

  auto at = [&](int column, int row) -> double {
    // Samples outside the mask read as 0, so bilinear samples fade out at its edges.
    if (column < 0 || row < 0 || column >= m.w || row >= m.h) return 0;
    return m.coverage[size_t(row) * size_t(m.w) + size_t(column)];
  };
  for (int ty = ty0; ty < ty1; ++ty) {
    const double cy = ty + 0.5;
    for (int tx = tx0; tx < tx1; ++tx) {
      const double cx = tx + 0.5;
      // Each target pixel centre is mapped through the inverse, then moved by the mask's origin
      // into mask coordinates.
      const double u = inv.a * cx + inv.c * cy + inv.tx - m.x;
      const double v = inv.b * cx + inv.d * cy + inv.ty - m.y;
      if (u < 0 || v < 0 || u >= m.w || v >= m.h) continue;
      double cov;
      if (smoothing) {
        // Subtracting 0.5 puts samples on coverage pixel centres. u = 3.5 gives ax = 0 and takes
        // pixel 3 alone; u = 4.0 mixes pixels 3 and 4 half and half.
        const double fx = u - 0.5, fy = v - 0.5;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const double ax = fx - ix, ay = fy - iy;
        cov = at(ix, iy) * (1 - ax) * (1 - ay) + at(ix + 1, iy) * ax * (1 - ay) +
              at(ix, iy + 1) * (1 - ax) * ay + at(ix + 1, iy + 1) * ax * ay;
      } else {
        // u and v are non-negative here, so truncating to int is the same as flooring.
        cov = at(int(u), int(v));
      }
      if (cov <= 0) continue;
      // Coverage from 0 to 255 becomes a blend strength from 0 to 1.
      target.blendPixel(tx, ty, colour, cov / 255.0);
    }
  }
}

}  // namespace platform
