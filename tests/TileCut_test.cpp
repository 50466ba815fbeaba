// A layer cut to one tile, as plain geometry: what of it can reach the tile, moved to the tile's
// origin, with nothing far off left in it.
#include "platform/raster/TileCut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Point;
using platform::raster::Box;
using platform::raster::Circle;
using platform::raster::Path;
using platform::raster::TileCut;

namespace {

// The box around a tile at (1000, 2000), 100 pixels grown on every side.
constexpr double kOx = 1000, kOy = 2000;
const Box kBox{kOx - 100, kOy - 100, kOx + 200, kOy + 200};

Path polyline(std::vector<Point> points) {
  Path p;
  p.addRun(points.data(), uint32_t(points.size()));
  return p;
}

Path circle(double cx, double cy, double r) {
  Path p;
  p.circles.push_back({cx, cy, r});
  return p;
}

// Every point of the cut lies in the box, moved to the tile's origin.
void expectWithinBox(const Path& cut) {
  for (const Point& p : cut.points) {
    EXPECT_TRUE(p.x >= kBox.x0 - kOx - 1e-9 && p.x <= kBox.x1 - kOx + 1e-9 &&
                p.y >= kBox.y0 - kOy - 1e-9 && p.y <= kBox.y1 - kOy + 1e-9)
        << "(" << p.x << ", " << p.y << ")";
  }
}

TEST(TileCut, KeepsWhatLiesInsideTheBoxMovedToTheTilesOrigin) {
  TileCut tile;
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill ? "filled" : "stroked");
    tile.cut(polyline({{1010, 2020}, {1050, 2020}, {1030, 2060}}), fill, kBox, kOx, kOy);
    ASSERT_EQ(tile.path.runs.size(), 1u);
    ASSERT_EQ(tile.path.points.size(), 3u);
    EXPECT_EQ(tile.path.points[0].x, 10);
    EXPECT_EQ(tile.path.points[0].y, 20);
    EXPECT_EQ(tile.path.points[2].x, 30);
    EXPECT_EQ(tile.path.points[2].y, 60);
  }
  tile.cut(circle(1050, 2050, 20), true, kBox, kOx, kOy);
  ASSERT_EQ(tile.path.circles.size(), 1u);
  EXPECT_EQ(tile.path.circles[0].cx, 50);
  EXPECT_EQ(tile.path.circles[0].cy, 50);
  EXPECT_EQ(tile.path.circles[0].r, 20);
}

// A stroked polyline that leaves the box and comes back is two runs, each cut where it crosses
// the box's side; the parts inside stay joined.
TEST(TileCut, CutsAStrokeWhereItLeavesTheBox) {
  TileCut tile;
  tile.cut(polyline({{1000, 2000}, {1000, 1e9}, {1100, 1e9}, {1100, 2000}, {1150, 2050}}), false,
           kBox, kOx, kOy);
  ASSERT_EQ(tile.path.runs.size(), 2u);
  EXPECT_EQ(tile.path.runs[0].count, 2u);
  EXPECT_EQ(tile.path.runs[1].count, 3u);
  expectWithinBox(tile.path);
  EXPECT_EQ(tile.path.points[1].y, kBox.y1 - kOy);  // where the first run leaves the box
}

// Geometry from far off: nothing of it reaches the rasteriser but what the box holds.
TEST(TileCut, LeavesNothingFarOff) {
  const struct {
    const char* name;
    Path layer;
    bool fill;
    size_t runs;  // how many polygons or polylines the cut holds
  } cases[] = {
      {"a triangle with corners far off, crossing the box",
       polyline({{-1e15, -1e15}, {1e15, 2050}, {1050, 1e15}}), true, 1},
      {"a circle around the box, filled: the box", circle(1050, 2050, 1e6), true, 1},
      {"a circle around the box, stroked: nothing", circle(1050, 2050, 1e6), false, 0},
      {"a circle that misses the box", circle(1e7, 1e7, 100), true, 0},
      {"a circle crossing the box: the sector that matters", circle(1050, 1e5, 1e5 - 2050), true,
       1},
      {"a circle of 2^40 pixels around the box, filled: the box",
       circle(1050, 2050 + std::ldexp(1.0, 39), std::ldexp(1.0, 40)), true, 1},
      {"a circle of 2^40 pixels crossing the box: its tangent",
       circle(1050, 2050 - std::ldexp(1.0, 40), std::ldexp(1.0, 40)), false, 1},
  };
  TileCut tile;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tile.cut(c.layer, c.fill, kBox, kOx, kOy);
    EXPECT_TRUE(tile.path.circles.empty());
    EXPECT_EQ(tile.path.runs.size(), c.runs);
    expectWithinBox(tile.path);
  }
}

}  // namespace
