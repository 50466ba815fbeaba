#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// A real truncated toward zero to a 32-bit integer, clamped to its range; NaN gives 0.
inline int truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

struct Point {
  double x = 0;
  double y = 0;
};

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
// scale, rotate and translate append to what is already there, in call order.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  void identity() { *this = Matrix{}; }

  void scale(double sx, double sy) {
    a *= sx;
    c *= sx;
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
  }

  void rotate(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    const Matrix m = *this;
    a = m.a * cs - m.b * sn;
    b = m.a * sn + m.b * cs;
    c = m.c * cs - m.d * sn;
    d = m.c * sn + m.d * cs;
    tx = m.tx * cs - m.ty * sn;
    ty = m.tx * sn + m.ty * cs;
  }

  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }

  // Appends m: the result first applies this transform, then m.
  void concat(const Matrix& m) {
    const Matrix t = *this;
    a = t.a * m.a + t.b * m.c;
    b = t.a * m.b + t.b * m.d;
    c = t.c * m.a + t.d * m.c;
    d = t.c * m.b + t.d * m.d;
    tx = t.tx * m.a + t.ty * m.c + m.tx;
    ty = t.tx * m.b + t.ty * m.d + m.ty;
  }

  Point transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  double determinant() const { return a * d - b * c; }

  // Whether pictures can be drawn through this transform: the determinant is finite and not 0
  // (so a, b, c and d are finite and the inverse exists) and the translation is finite.
  bool isFiniteAndInvertible() const {
    const double det = determinant();
    return det != 0 && std::isfinite(det) && std::isfinite(tx) && std::isfinite(ty);
  }

  // The inverse transform; a singular matrix inverts to all zeros (callers test
  // isFiniteAndInvertible()).
  Matrix inverted() const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det)) return Matrix{0, 0, 0, 0, 0, 0};
    Matrix r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
};

// Per-channel multipliers and offsets: channel' = channel * multiplier + offset, clamped to 0..255.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
           alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
           alphaOffset == 0;
  }

  // One channel value (0..255) times multiplier plus offset, truncated toward zero into 0..255;
  // NaN gives 0.
  static uint32_t transformChannel(uint32_t v, double multiplier, double offset) {
    const double r = double(v) * multiplier + offset;
    if (!(r > 0)) return 0;
    return r >= 255 ? 255 : uint32_t(r);
  }

  // The red, green and blue bytes of a colour through the transform; the top byte of the input
  // is not read and that of the result is 0.
  uint32_t transformRgb(uint32_t rgb) const {
    return (transformChannel((rgb >> 16) & 0xFF, redMultiplier, redOffset) << 16) |
           (transformChannel((rgb >> 8) & 0xFF, greenMultiplier, greenOffset) << 8) |
           transformChannel(rgb & 0xFF, blueMultiplier, blueOffset);
  }

  // An 0xAARRGGBB colour with all four channels through the transform.
  uint32_t transformArgb(uint32_t argb) const {
    return (transformChannel(argb >> 24, alphaMultiplier, alphaOffset) << 24) | transformRgb(argb);
  }
};

}  // namespace platform
