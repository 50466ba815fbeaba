#include "platform/Shape.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/PixelBlend.h"

namespace platform {

namespace {

// A mask never exceeds this many pixels on a side; larger areas are done in tiles.
constexpr int kTile = 1024;
// Geometry is cut this far outside a tile before cairo sees it: farther than any stroke reaches
// (half of 255 pixels), so the cut never shows, and near enough to keep every coordinate small.
constexpr double kCutMargin = 512;
// The largest distance between a circle and the chords that stand for it, in pixels.
constexpr double kArcTolerance = 0.05;
constexpr int kMaxArcSegments = 8192;
// Circles wholly on the target whose reach (radius, half line and a pixel) is at most this go
// through the mask cache of this many entries.
constexpr double kSmallCircle = 96;
constexpr size_t kMaskCacheSize = 32;

struct Box {
  double x0, y0, x1, y1;
  bool contains(const Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

struct Circle {
  double cx, cy, r;
};

// A run of points in a point list.
struct Run {
  uint32_t first, count;
};

// Chords for an arc of the circle of radius r: how many for the angle, within the tolerance.
int arcSegments(double r, double angle) {
  if (!(r > kArcTolerance)) return 8;
  const double step = 2 * std::acos(1 - kArcTolerance / r);
  const double n = std::ceil(angle / step);
  return int(std::clamp(n, 8.0, double(kMaxArcSegments)));
}

// Clips a closed polygon to the box (Sutherland-Hodgman). Edges that the cut adds run along the
// box, which lies far outside the part of the target being drawn.
void clipPolygon(const Point* in, uint32_t n, const Box& box, std::vector<Point>& out,
                 std::vector<Point>& tmp) {
  out.assign(in, in + n);
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    auto inside = [&](const Point& p) {
      switch (side) {
        case 0:
          return p.x >= box.x0;
        case 1:
          return p.x <= box.x1;
        case 2:
          return p.y >= box.y0;
        default:
          return p.y <= box.y1;
      }
    };
    auto cross = [&](const Point& a, const Point& b) {
      const bool vertical = side < 2;
      const double edge = side == 0 ? box.x0 : side == 1 ? box.x1 : side == 2 ? box.y0 : box.y1;
      const double t = vertical ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
      return vertical ? Point{edge, a.y + (b.y - a.y) * t} : Point{a.x + (b.x - a.x) * t, edge};
    };
    tmp.clear();
    for (size_t i = 0; i < out.size(); ++i) {
      const Point& a = out[(i + out.size() - 1) % out.size()];
      const Point& b = out[i];
      const bool ina = inside(a), inb = inside(b);
      if (inb) {
        if (!ina) tmp.push_back(cross(a, b));
        tmp.push_back(b);
      } else if (ina) {
        tmp.push_back(cross(a, b));
      }
    }
    out.swap(tmp);
  }
}

// Clips the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(Point& a, Point& b, const Box& box) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const Point start{a.x + t0 * dx, a.y + t0 * dy};
  const Point end{a.x + t1 * dx, a.y + t1 * dy};
  if (t0 > 0) a = start;
  if (t1 < 1) b = end;
  return true;
}

}  // namespace

// The geometry of one layer in target pixels, and everything a render reuses.
struct Graphics::Scratch {
  // Input of a layer.
  std::vector<Point> points;
  std::vector<Run> runs;
  std::vector<Circle> circles;
  // One tile's path, in tile coordinates.
  std::vector<Point> tilePoints;
  std::vector<Run> tileRuns;
  std::vector<Circle> tileCircles;
  // Work buffers.
  std::vector<Point> clipped, clipTmp, arc;
  std::vector<uint32_t> order, next;
  std::vector<Point> sorted;
  std::vector<uint8_t> mask;

  // Masks of small circles, kept by radius, line and where the centre lies within the pixel
  // grid: circles drawn again at another whole-pixel position reuse them.
  struct CachedMask {
    double lx, ly, r;
    bool fill;
    double halfWidth;
    int w, h, stride;
    uint64_t lastUse;
    std::vector<uint8_t> mask;
  };
  std::vector<CachedMask> maskCache;
  uint64_t useCounter = 0;

  // The source pixel for each coverage, for the colour and alpha of the last layer drawn.
  uint32_t sources[256] = {};
  bool sourcesValid = false;
  double sourcesAlpha = 0;
  uint32_t sourcesRgb = 0;

  // Collects layer li's figures in target pixels; false when one of them is not finite.
  bool gather(const Graphics& g, size_t li, const Matrix& m);
  void drawSmallCircle(BitmapData& target, const Circle& c, bool fill, double halfWidth,
                       const uint32_t (&sources)[256]);

  void addTileRun(const Point* p, uint32_t n, double ox, double oy) {
    tileRuns.push_back({uint32_t(tilePoints.size()), n});
    for (uint32_t i = 0; i < n; ++i) tilePoints.push_back({p[i].x - ox, p[i].y - oy});
  }

  // Adds a stroked polyline, cut to the box; pieces inside stay joined.
  void addTileStroke(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
    bool allInside = true;
    for (uint32_t i = 0; i < n && allInside; ++i) allInside = cut.contains(p[i]);
    if (allInside) {
      addTileRun(p, n, ox, oy);
      return;
    }
    bool open = false;  // the last run ends at the start of the next segment
    for (uint32_t i = 0; i + 1 < n; ++i) {
      Point a = p[i], b = p[i + 1];
      const Point origB = b;
      if (!clipSegment(a, b, cut)) {
        open = false;
        continue;
      }
      const bool startKept = a.x == p[i].x && a.y == p[i].y;
      if (!(open && startKept)) {
        tileRuns.push_back({uint32_t(tilePoints.size()), 1});
        tilePoints.push_back({a.x - ox, a.y - oy});
      }
      tilePoints.push_back({b.x - ox, b.y - oy});
      ++tileRuns.back().count;
      open = b.x == origB.x && b.y == origB.y;
    }
  }

  // Adds a filled polygon, cut to the box.
  void addTileFill(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
    bool allInside = true;
    for (uint32_t i = 0; i < n && allInside; ++i) allInside = cut.contains(p[i]);
    if (allInside) {
      addTileRun(p, n, ox, oy);
      return;
    }
    clipPolygon(p, n, cut, clipped, clipTmp);
    if (clipped.size() >= 3) addTileRun(clipped.data(), uint32_t(clipped.size()), ox, oy);
  }

  // Adds a circle. One that reaches beyond the cut box is replaced near the box by chords of
  // the arc that matters there, so that no far coordinate reaches cairo.
  void addTileCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy) {
    const double r = c.r;
    if (c.cx - r >= cut.x0 && c.cx + r <= cut.x1 && c.cy - r >= cut.y0 && c.cy + r <= cut.y1) {
      tileCircles.push_back({c.cx - ox, c.cy - oy, r});
      return;
    }
    const double mx = (cut.x0 + cut.x1) * 0.5, my = (cut.y0 + cut.y1) * 0.5;
    const double rho = std::hypot(cut.x1 - cut.x0, cut.y1 - cut.y0) * 0.5;
    const double d = std::hypot(mx - c.cx, my - c.cy);
    if (!std::isfinite(d) || d > r + rho) return;  // the circle misses the box
    if (d + rho < r) {                             // the box lies inside the circle
      if (fill) {
        const Point box[4] = {
            {cut.x0, cut.y0}, {cut.x1, cut.y0}, {cut.x1, cut.y1}, {cut.x0, cut.y1}};
        addTileRun(box, 4, ox, oy);
      }
      return;
    }
    // Every point of the box is seen from the centre within asin(rho / d) of the direction to
    // the box's middle; half as much again keeps the cut ends of the arc well away from it.
    const double pi = std::numbers::pi;
    const double half = d > rho ? std::min(pi, 1.5 * std::asin(rho / d)) : pi;
    const bool whole = half >= pi;
    const double theta0 = std::atan2(my - c.cy, mx - c.cx);
    const int n = arcSegments(r, 2 * half);
    arc.clear();
    for (int i = 0; i <= n; ++i) {
      const double t = whole ? 2 * pi * i / n : theta0 - half + 2 * half * i / n;
      arc.push_back({c.cx + r * std::cos(t), c.cy + r * std::sin(t)});
    }
    if (fill) {
      if (!whole) arc.push_back({c.cx, c.cy});  // a sector: its straight sides miss the box
      addTileFill(arc.data(), uint32_t(arc.size()), cut, ox, oy);
    } else {
      addTileStroke(arc.data(), uint32_t(arc.size()), cut, ox, oy);
    }
  }
};

Graphics::Graphics() : scratch_(std::make_unique<Scratch>()) {}
Graphics::~Graphics() = default;

void Graphics::clear() {
  layers_.clear();
  figures_.clear();
  vertices_.clear();
  penX_ = penY_ = 0;
  lineOn_ = false;
  fillLayer_ = lineLayer_ = fillFigure_ = lineFigure_ = -1;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  lineLayer_ = -1;
  lineFigure_ = -1;
  lineOn_ = !std::isnan(thickness);
  line_.fill = false;
  line_.color = color & 0xFFFFFFu;
  line_.alpha = alpha;
  line_.thickness = std::clamp(thickness, 0.0, 255.0);
}

void Graphics::beginFill(uint32_t color, double alpha) {
  if (fillLayer_ >= 0) endFill();
  layers_.push_back({true, color & 0xFFFFFFu, alpha, 0});
  fillLayer_ = int(layers_.size()) - 1;
  fillFigure_ = -1;
  // Lines drawn from here on lie over this fill.
  lineLayer_ = -1;
  lineFigure_ = -1;
}

void Graphics::endFill() {
  fillLayer_ = -1;
  fillFigure_ = -1;
}

int Graphics::currentLineLayer() {
  if (lineLayer_ < 0) {
    layers_.push_back(line_);
    lineLayer_ = int(layers_.size()) - 1;
  }
  return lineLayer_;
}

int Graphics::newFigure(int layer, bool circle) {
  Figure f;
  f.layer = layer;
  f.circle = circle;
  figures_.push_back(f);
  return int(figures_.size()) - 1;
}

void Graphics::extend(int& figure, int layer, double x, double y) {
  if (figure < 0) {
    figure = newFigure(layer, false);
    vertices_.push_back({figure, penX_, penY_});
  }
  vertices_.push_back({figure, x, y});
}

void Graphics::moveTo(double x, double y) {
  penX_ = x;
  penY_ = y;
  fillFigure_ = -1;
  lineFigure_ = -1;
}

void Graphics::lineTo(double x, double y) {
  if (fillLayer_ >= 0) extend(fillFigure_, fillLayer_, x, y);
  if (lineOn_) extend(lineFigure_, currentLineLayer(), x, y);
  penX_ = x;
  penY_ = y;
}

void Graphics::drawCircle(double x, double y, double radius) {
  auto add = [&](int layer) {
    Figure& f = figures_[size_t(newFigure(layer, true))];
    f.cx = x;
    f.cy = y;
    f.radius = radius;
  };
  if (fillLayer_ >= 0) add(fillLayer_);
  if (lineOn_) add(currentLineLayer());
  fillFigure_ = -1;
  lineFigure_ = -1;
  penX_ = x + radius;
  penY_ = y;
}

namespace {

// Rasterises the path (in mask pixels) into a zeroed A8 mask of w x h: anti-aliased coverage,
// fills even-odd, strokes centred on the path with round caps and joins.
void rasterise(uint8_t* mask, int w, int h, int stride, bool fill, double halfWidth,
               const std::vector<Point>& points, const std::vector<Run>& runs,
               const std::vector<Circle>& circles) {
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(mask, CAIRO_FORMAT_A8, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  if (fill) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  } else {
    cairo_set_line_width(cr, halfWidth * 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  for (const Run& run : runs) {
    const Point* p = &points[run.first];
    cairo_move_to(cr, p[0].x, p[0].y);
    for (uint32_t i = 1; i < run.count; ++i) cairo_line_to(cr, p[i].x, p[i].y);
    if (fill) cairo_close_path(cr);
  }
  for (const Circle& c : circles) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.cx, c.cy, c.r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
  }
  if (fill) {
    cairo_fill(cr);
  } else {
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// Blends sources[coverage] source-over into the target over the rectangle (x0, y0)-(x1, y1),
// which lies inside both the target and the mask; the mask's top left is at (mx, my).
void blendMask(BitmapData& target, const uint8_t* mask, int stride, int mx, int my, int x0, int y0,
               int x1, int y1, const uint32_t (&sources)[256]) {
  target.markDirty({x0, y0, x1, y1});
  const bool opaque = !target.transparent();
  const size_t W = size_t(target.width());
#if defined(QUORLEN_BLEND4)
  const pixelblend::Quad full = pixelblend::splat(sources[255]);
#endif
  for (int y = y0; y < y1; ++y) {
    const uint8_t* cov = mask + size_t(y - my) * size_t(stride) + size_t(x0 - mx);
    uint32_t* dst = target.pixels() + size_t(y) * W + size_t(x0);
    for (int i = 0, n = x1 - x0; i < n;) {
      if (cov[i] == 0) {
        // Most of a stroke's mask is empty: pass over it eight bytes at a time.
        uint64_t eight = 0;
        while (i + 8 <= n && (std::memcpy(&eight, cov + i, 8), eight == 0)) i += 8;
        while (i < n && cov[i] == 0) ++i;
        if (i >= n) break;
      }
#if defined(QUORLEN_BLEND4)
      if (i + 4 <= n) {
        // Inside a fill the coverage is whole: one source for all four.
        uint32_t four;
        std::memcpy(&four, cov + i, 4);
        const pixelblend::Quad s = four == 0xFFFFFFFFu
                                       ? full
                                       : pixelblend::quad(sources[cov[i]], sources[cov[i + 1]],
                                                          sources[cov[i + 2]], sources[cov[i + 3]]);
        if (pixelblend::blendFour(dst + i, s, opaque)) {
          i += 4;
          continue;
        }
      }
#endif
      dst[i] = BitmapData::blend(dst[i], sources[cov[i]], opaque);
      ++i;
    }
  }
}

// A closed path of four corners (a fifth point may repeat the first) along the axes, every
// corner on whole pixels: the rectangle it bounds, [x0, x1) x [y0, y1).
bool pixelRectangle(const Point* p, uint32_t n, double& x0, double& y0, double& x1, double& y1) {
  if (n == 5 && (p[4].x != p[0].x || p[4].y != p[0].y)) return false;
  if (n != 4 && n != 5) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    if (p[i].x != std::floor(p[i].x) || p[i].y != std::floor(p[i].y)) return false;
  }
  const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!across && !down) return false;
  x0 = std::min(p[0].x, p[2].x);
  x1 = std::max(p[0].x, p[2].x);
  y0 = std::min(p[0].y, p[2].y);
  y1 = std::max(p[0].y, p[2].y);
  return true;
}

// Blends one source pixel over the rectangle (x0, y0)-(x1, y1) of the target, which it lies in.
void blendRect(BitmapData& target, int x0, int y0, int x1, int y1, uint32_t src) {
  target.markDirty({x0, y0, x1, y1});
  const bool opaque = !target.transparent();
  const size_t W = size_t(target.width());
  for (int y = y0; y < y1; ++y) {
    pixelblend::blendSpan(target.pixels() + size_t(y) * W + size_t(x0), src, x1 - x0, opaque);
  }
}

}  // namespace

bool Graphics::Scratch::gather(const Graphics& g, size_t li, const Matrix& m) {
  points.clear();
  runs.clear();
  circles.clear();
  const bool fill = g.layers_[li].fill;
  // A circle stays a circle under translation, uniform scaling, rotation and reflection.
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  const bool similar = (m.a == m.d && m.b == -m.c) || (m.a == -m.d && m.b == m.c);
  bool finite = true;
  for (size_t fi = 0; fi < g.figures_.size() && finite; ++fi) {
    const Figure& f = g.figures_[fi];
    if (f.layer != int(li)) continue;
    if (!f.circle) {
      const uint32_t first = order[fi], count = order[fi + 1] - order[fi];
      if (count < 2 || (fill && count < 3)) continue;
      runs.push_back({uint32_t(points.size()), count});
      for (uint32_t i = 0; i < count; ++i) {
        const Point& p = sorted[first + i];
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        points.push_back(p);
      }
      continue;
    }
    const double r = std::fabs(f.radius);
    if (!std::isfinite(f.cx) || !std::isfinite(f.cy) || !std::isfinite(r)) return false;
    if (similar) {
      const Point c = m.transformPoint({f.cx, f.cy});
      circles.push_back({c.x, c.y, r * sx});
      finite = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(r * sx);
      continue;
    }
    // Skewed or stretched: an ellipse, drawn as the chords of the circle, transformed.
    const int n = arcSegments(r * std::max(sx, sy), 2 * std::numbers::pi);
    runs.push_back({uint32_t(points.size()), uint32_t(n + 1)});
    for (int i = 0; i <= n; ++i) {
      const double t = 2 * std::numbers::pi * (i % n) / n;
      const Point p = m.transformPoint({f.cx + r * std::cos(t), f.cy + r * std::sin(t)});
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      points.push_back(p);
    }
  }
  return finite;
}

void Graphics::Scratch::drawSmallCircle(BitmapData& target, const Circle& c, bool fill,
                                        double halfWidth, const uint32_t (&sources)[256]) {
  // The mask covers the circle's reach on whole pixels; its key is where the centre lies in it.
  const double reach = c.r + halfWidth + 1;
  const double fx0 = std::floor(c.cx - reach), fy0 = std::floor(c.cy - reach);
  const int mx = int(fx0), my = int(fy0);
  const int w = int(std::ceil(c.cx + reach) - fx0), h = int(std::ceil(c.cy + reach) - fy0);
  const double lx = c.cx - fx0, ly = c.cy - fy0;

  CachedMask* entry = nullptr;
  for (CachedMask& e : maskCache) {
    if (e.lx == lx && e.ly == ly && e.r == c.r && e.fill == fill && e.halfWidth == halfWidth) {
      entry = &e;
      break;
    }
  }
  if (!entry) {
    if (maskCache.size() < kMaskCacheSize) {
      maskCache.emplace_back();
      entry = &maskCache.back();
    } else {
      entry = &*std::min_element(
          maskCache.begin(), maskCache.end(),
          [](const CachedMask& a, const CachedMask& b) { return a.lastUse < b.lastUse; });
    }
    *entry = CachedMask{lx, ly, c.r, fill, halfWidth, w, h, 0, 0, std::move(entry->mask)};
    entry->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    entry->mask.assign(size_t(entry->stride) * size_t(h), 0);
    tileCircles.assign(1, {lx, ly, c.r});
    tileRuns.clear();
    rasterise(entry->mask.data(), w, h, entry->stride, fill, halfWidth, tilePoints, tileRuns,
              tileCircles);
  }
  entry->lastUse = ++useCounter;
  blendMask(target, entry->mask.data(), entry->stride, mx, my, mx, my, mx + w, my + h, sources);
}

void Graphics::renderTo(BitmapData& target, const Matrix& m,
                        const ColorTransform* colorTransform) const {
  if (target.disposed() || layers_.empty()) return;
  Scratch& s = *scratch_;
  const int W = target.width(), H = target.height();

  // The vertices of each figure in order, figure by figure (a counting sort: fills and lines
  // drawn together interleave their vertices), in target pixels.
  s.order.assign(figures_.size() + 1, 0);
  for (const Vertex& v : vertices_) ++s.order[size_t(v.figure) + 1];
  for (size_t i = 1; i < s.order.size(); ++i) s.order[i] += s.order[i - 1];
  s.sorted.resize(vertices_.size());
  s.next.assign(s.order.begin(), s.order.end() - 1);
  for (const Vertex& v : vertices_) {
    s.sorted[s.next[size_t(v.figure)]++] = m.transformPoint({v.x, v.y});
  }

  for (size_t li = 0; li < layers_.size(); ++li) {
    const Layer& layer = layers_[li];
    // Colour and alpha through the colour transform.
    uint32_t rgb = layer.color;
    double alpha = std::isnan(layer.alpha) ? 0 : std::clamp(layer.alpha, 0.0, 1.0);
    if (colorTransform) {
      const ColorTransform& ct = *colorTransform;
      auto channel = [](uint32_t v, double mul, double off) -> uint32_t {
        const double r = double(v) * mul + off;
        if (!(r > 0)) return 0;
        return r >= 255 ? 255 : uint32_t(r);
      };
      rgb = (channel((rgb >> 16) & 0xFF, ct.redMultiplier, ct.redOffset) << 16) |
            (channel((rgb >> 8) & 0xFF, ct.greenMultiplier, ct.greenOffset) << 8) |
            channel(rgb & 0xFF, ct.blueMultiplier, ct.blueOffset);
      alpha = alpha * ct.alphaMultiplier + ct.alphaOffset / 255.0;
      alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    }
    // The source pixel for full coverage; the others are made only when a mask needs them.
    auto source = [&](int c) { return (uint32_t(alpha * c + 0.5) << 24) | rgb; };
    const uint32_t full = source(255);
    if ((full >> 24) == 0) continue;

    // A figure that is not finite drops the layer.
    if (!s.gather(*this, li, m) || (s.runs.empty() && s.circles.empty())) continue;
    const double halfWidth = layer.fill ? 0 : std::max(layer.thickness, 1.0) * 0.5;
    const double reach = halfWidth + 1;  // how far coverage can spread beyond the path

    // A filled rectangle along the axes with its corners on whole pixels covers whole pixels
    // fully and nothing beside them, exactly as the rasteriser would find: no mask is needed.
    if (layer.fill && s.circles.empty() && s.runs.size() == 1) {
      double rx0, ry0, rx1, ry1;
      if (pixelRectangle(&s.points[s.runs[0].first], s.runs[0].count, rx0, ry0, rx1, ry1)) {
        rx0 = std::max(rx0, 0.0);
        ry0 = std::max(ry0, 0.0);
        rx1 = std::min(rx1, double(W));
        ry1 = std::min(ry1, double(H));
        if (rx0 < rx1 && ry0 < ry1) blendRect(target, int(rx0), int(ry0), int(rx1), int(ry1), full);
        continue;
      }
    }

    // The source pixel for each coverage: the colour with alpha x coverage, kept while the
    // colour and alpha stay the same from one render to the next.
    if (!s.sourcesValid || s.sourcesAlpha != alpha || s.sourcesRgb != rgb) {
      for (int c = 0; c < 256; ++c) s.sources[c] = source(c);
      s.sourcesValid = true;
      s.sourcesAlpha = alpha;
      s.sourcesRgb = rgb;
    }
    const uint32_t(&sources)[256] = s.sources;

    // A small circle wholly on the target: its mask may be one drawn before.
    if (s.runs.empty() && s.circles.size() == 1) {
      const Circle& c = s.circles[0];
      const double r = c.r + reach;
      if (r <= kSmallCircle && c.cx - r >= 0 && c.cy - r >= 0 && c.cx + r <= W && c.cy + r <= H) {
        s.drawSmallCircle(target, c, layer.fill, halfWidth, sources);
        continue;
      }
    }

    // The bounding box of the layer on the target.
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const Point& p : s.points) {
      bx0 = std::min(bx0, p.x);
      by0 = std::min(by0, p.y);
      bx1 = std::max(bx1, p.x);
      by1 = std::max(by1, p.y);
    }
    for (const Circle& c : s.circles) {
      bx0 = std::min(bx0, c.cx - c.r);
      by0 = std::min(by0, c.cy - c.r);
      bx1 = std::max(bx1, c.cx + c.r);
      by1 = std::max(by1, c.cy + c.r);
    }
    const double fx0 = std::max(0.0, std::floor(bx0 - reach));
    const double fy0 = std::max(0.0, std::floor(by0 - reach));
    const double fx1 = std::min(double(W), std::ceil(bx1 + reach));
    const double fy1 = std::min(double(H), std::ceil(by1 + reach));
    if (!(fx0 < fx1 && fy0 < fy1)) continue;
    const int x0 = int(fx0), y0 = int(fy0), x1 = int(fx1), y1 = int(fy1);

    // Tile by tile, with the path cut near the tile and moved to the tile's corner.
    for (int ty = y0; ty < y1; ty += kTile) {
      for (int tx = x0; tx < x1; tx += kTile) {
        const int tw = std::min(kTile, x1 - tx), th = std::min(kTile, y1 - ty);
        const Box cut{tx - kCutMargin, ty - kCutMargin, tx + tw + kCutMargin, ty + th + kCutMargin};
        s.tilePoints.clear();
        s.tileRuns.clear();
        s.tileCircles.clear();
        for (const Run& run : s.runs) {
          if (layer.fill) {
            s.addTileFill(&s.points[run.first], run.count, cut, tx, ty);
          } else {
            s.addTileStroke(&s.points[run.first], run.count, cut, tx, ty);
          }
        }
        for (const Circle& c : s.circles) s.addTileCircle(c, layer.fill, cut, tx, ty);
        if (s.tileRuns.empty() && s.tileCircles.empty()) continue;

        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, tw);
        s.mask.assign(size_t(stride) * size_t(th), 0);
        rasterise(s.mask.data(), tw, th, stride, layer.fill, halfWidth, s.tilePoints, s.tileRuns,
                  s.tileCircles);
        blendMask(target, s.mask.data(), stride, tx, ty, tx, ty, tx + tw, ty + th, sources);
      }
    }
  }
}

void Shape::renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                     bool) const {
  graphics.renderTo(target, matrix, colorTransform);
}

}  // namespace platform
