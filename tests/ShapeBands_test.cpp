// The shapes drawn onto a surface are blended in bands of rows on several threads: the picture
// must be bit for bit the one a single thread draws, whatever the number of threads, wherever
// the bands fall and whatever uses the surface between shapes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Geom.h"
#include "platform/Shape.h"
#include "platform/Trace.h"
#include "platform/raster/BandPool.h"
#include "platform/raster/PendingShapes.h"

using platform::BitmapData;
using platform::Matrix;
using platform::Shape;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A seeded run of shapes of every kind: filled and outlined circles, rings, filled and outlined
// polygons and open polylines, from a few pixels to larger than the target, many of them partly
// or wholly off it, most with alpha below 1.
std::vector<std::unique_ptr<Shape>> seededShapes(unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * double(rng() % 1000000) / 1000000.0;
  };
  const double alphas[] = {0.3, 0.7, 1.0, 0.55};
  std::vector<std::unique_ptr<Shape>> shapes;
  for (int i = 0; i < count; ++i) {
    auto shape = std::make_unique<Shape>();
    auto& g = shape->graphics;
    const uint32_t color = rng() & 0xFFFFFF;
    const double alpha = alphas[rng() % 4];
    const bool big = rng() % 3 != 0;
    const double size = big ? uniform(40, 260) : uniform(1, 20);
    const double cx = uniform(-80, kWidth + 80), cy = uniform(-80, kHeight + 80);
    switch (rng() % 5) {
      case 0:  // a filled circle, sometimes outlined
        if (rng() % 2) g.lineStyle(uniform(0, 12), rng() & 0xFFFFFF, alpha);
        g.beginFill(color, alpha);
        g.drawCircle(cx, cy, size);
        g.endFill();
        break;
      case 1:  // a ring
        g.lineStyle(uniform(0, 60), color, alpha);
        g.drawCircle(cx, cy, size);
        break;
      case 2:  // a filled polygon, sometimes outlined
      case 3: {
        const bool outlined = rng() % 2;
        if (outlined) g.lineStyle(uniform(0, 20), rng() & 0xFFFFFF, alpha);
        g.beginFill(color, alpha);
        const int corners = 3 + int(rng() % 6);
        g.moveTo(cx + uniform(-size, size), cy + uniform(-size, size));
        for (int k = 1; k < corners; ++k)
          g.lineTo(cx + uniform(-size, size), cy + uniform(-size, size));
        g.endFill();
        break;
      }
      default: {  // an open polyline
        g.lineStyle(uniform(0, 30), color, alpha);
        g.moveTo(cx, cy);
        for (int k = 0; k < 4; ++k) g.lineTo(cx + uniform(-size, size), cy + uniform(-size, size));
        break;
      }
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// Draws the seeded shapes with the given threads, each shape made afresh and drawn as many times
// as asked (each time into a fresh picture); the last picture. A shape rasterises an outline the
// first two times it draws it, and from the third blends the spans it kept the second time.
std::vector<uint32_t> drawWith(int threads, bool transparent, uint32_t background, unsigned seed,
                               int times) {
  const auto shapes = seededShapes(seed, 60);
  platform::setShapeWorkPerThread(1);  // bands however little there is to draw
  platform::setShapeThreads(threads);
  std::vector<uint32_t> pixels;
  for (int t = 0; t < times; ++t) {
    BitmapData bmp(kWidth, kHeight, transparent, background);
    for (const auto& shape : shapes) bmp.draw(*shape);
    pixels.clear();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(bmp.getPixel32(x, y));
    }
  }
  platform::setShapeThreads(0);
  platform::setShapeWorkPerThread(0);
  return pixels;
}

TEST(ShapeBands, ManyThreadsDrawWhatOneDraws) {
  const struct {
    const char* name;
    bool transparent;
    uint32_t background;
    unsigned seed;
  } cases[] = {
      {"transparent, clear", true, 0x00000000u, 11},
      {"transparent, half alpha", true, 0x80336699u, 12},
      {"opaque, white", false, 0xFFFFFFFFu, 13},
      {"opaque, dark", false, 0xFF102030u, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> one = drawWith(1, c.transparent, c.background, c.seed, 1);
    for (int threads : {2, 3, 5, 8}) {
      for (int times : {1, 3}) {  // rasterised, and blended from kept spans
        SCOPED_TRACE(::testing::Message() << threads << " threads, drawn " << times << " times");
        const std::vector<uint32_t> many =
            drawWith(threads, c.transparent, c.background, c.seed, times);
        int differ = 0, first = -1;
        for (size_t i = 0; i < one.size(); ++i) {
          if (one[i] != many[i]) {
            if (first < 0) first = int(i);
            ++differ;
          }
        }
        EXPECT_EQ(differ, 0) << "first at (" << first % kWidth << ", " << first / kWidth << ")";
      }
    }
  }
}

// With threads to blend them, shapes wait on their surface and are blended together when its
// pixels are next used. Every use between two runs of shapes, read or write, of this surface
// or from it into another, must find the shapes drawn before it blended and come before those
// drawn after it: the pictures are the ones a single thread draws, blending each shape at once.
TEST(ShapeBands, EveryUseOfThePixelsComesInItsPlaceAmongTheShapes) {
  using Op = std::function<void(BitmapData & bmp, BitmapData & other)>;
  const platform::Rectangle part{30, 20, 200, 150};
  const struct {
    const char* name;
    Op op;
  } cases[] = {
      {"fillRect", [&](BitmapData& b, BitmapData&) { b.fillRect(part, 0xFF204060u); }},
      {"a clear of the whole surface",
       [](BitmapData& b, BitmapData&) { b.fillRect(b.rect(), 0xFF000000u); }},
      {"setPixel32",
       [](BitmapData& b, BitmapData&) {
         for (int x = 0; x < kWidth; x += 3) b.setPixel32(x, (x * 7) % kHeight, 0xFFFFFFFFu);
       }},
      {"blendPixel",
       [](BitmapData& b, BitmapData&) {
         for (int x = 0; x < kWidth; x += 3) b.blendPixel(x, (x * 5) % kHeight, 0x80FF0000u);
       }},
      {"getPixel32, kept in the other",
       [](BitmapData& b, BitmapData& o) {
         for (int x = 0; x < kWidth; x += 2) o.setPixel32(x, 7, b.getPixel32(x, (x * 3) % kHeight));
       }},
      {"pixels(), written through",
       [](BitmapData& b, BitmapData&) {
         uint32_t* p = b.pixels();
         for (int i = 0; i < kWidth * kHeight; i += 97) p[i] ^= 0x00FFFFFFu;
         b.markDirty(b.bounds());
       }},
      {"copyPixels into it",
       [&](BitmapData& b, BitmapData& o) {
         b.copyPixels(o, part, {10, 10}, true);
       }},
      {"copyPixels out of it",
       [&](BitmapData& b, BitmapData& o) {
         o.copyPixels(b, part, {40, 5});
       }},
      {"copyPixels within it",
       [&](BitmapData& b, BitmapData&) {
         b.copyPixels(b, part, {3, 9});
       }},
      {"draw of another into it",
       [](BitmapData& b, BitmapData& o) {
         const Matrix m{0.5, 0.2, -0.2, 0.5, 60, 10};
         b.draw(o, &m, nullptr, true);
       }},
      {"draw of it into another",
       [](BitmapData& b, BitmapData& o) {
         const Matrix m{0.7, 0, 0, 0.7, 5, 5};
         o.draw(b, &m);
       }},
      {"draw of it into itself",
       [](BitmapData& b, BitmapData&) {
         const Matrix m{-1, 0, 0, 1, kWidth, 0};
         b.draw(b, &m);
       }},
      {"thresholdEquals",
       [](BitmapData& b, BitmapData&) { b.thresholdEquals(0xFF102030u, 0xFFFFFF00u); }},
      {"a copy, drawn into the other",
       [](BitmapData& b, BitmapData& o) {
         const BitmapData copy(b);
         o.copyPixels(copy, copy.rect(), {0, 0});
       }},
      {"assigned over the other", [](BitmapData& b, BitmapData& o) { o = b; }},
  };
  const auto before = seededShapes(31, 40);
  const auto after = seededShapes(32, 40);
  auto run = [&](int threads, const Op& op) {
    platform::setShapeWorkPerThread(1);  // bands however little there is to draw
    platform::setShapeThreads(threads);
    BitmapData bmp(kWidth, kHeight, false, 0xFF102030u);
    BitmapData other(kWidth, kHeight, true, 0x40808080u);
    for (const auto& shape : after) other.draw(*shape);
    for (const auto& shape : before) bmp.draw(*shape);
    op(bmp, other);
    for (const auto& shape : after) bmp.draw(*shape);
    std::vector<uint32_t> pixels;
    for (const BitmapData* b : {&bmp, &other}) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels.push_back(b->getPixel32(x, y));
      }
    }
    platform::setShapeThreads(0);
    platform::setShapeWorkPerThread(0);
    return pixels;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> one = run(1, c.op);
    EXPECT_TRUE(run(4, c.op) == one) << "the picture differs from one thread's";
  }
}

// So many shapes that they are blended before the surface is used: the picture is the same.
TEST(ShapeBands, ManyWaitingShapesAreBlendedOnTheWay) {
  auto draw = [](int threads) {
    platform::setShapeWorkPerThread(1);  // bands however little there is to draw
    platform::setShapeThreads(threads);
    Shape dot;
    BitmapData bmp(kWidth, kHeight, true, 0);
    for (int i = 0; i < 70000; ++i) {
      dot.graphics.clear();
      dot.graphics.beginFill(uint32_t(i) * 2654435761u & 0xFFFFFF, 0.5);
      dot.graphics.drawCircle(i % kWidth + 0.3, (i / kWidth) % kHeight + 0.6, 1.4);
      dot.graphics.endFill();
      bmp.draw(dot);
    }
    std::vector<uint32_t> pixels(bmp.pixels(), bmp.pixels() + kWidth * kHeight);
    platform::setShapeThreads(0);
    platform::setShapeWorkPerThread(0);
    return pixels;
  };
  EXPECT_TRUE(draw(3) == draw(1));
}

// Threads blend only shapes with few spans for their work: pictures of large filled circles
// wait for them, while a crowd of small rings (about 0.05 spans a unit of work) is blended as
// it is drawn, whose spans the threads would keep, hand over and read again.
TEST(ShapeBands, OnlyShapesWithFewSpansForTheirWorkWaitForTheThreads) {
  platform::setShapeThreads(4);
  for (const bool fills : {true, false}) {
    SCOPED_TRACE(fills);
    BitmapData bmp(1920, 1080, false, 0xFF000000u);
    Shape shape;
    // Each picture past the threads' limit of work.
    const int count = fills ? 250 : 4000;
    const double radius = fills ? 150 : 30;
    for (int picture = 0; picture < 3; ++picture) {
      for (int i = 0; i < count; ++i) {
        auto& g = shape.graphics;
        g.clear();
        if (fills) {
          g.beginFill(0x3080C0, 0.6);
        } else {
          g.lineStyle(2, 0x3080C0, 0.6);
        }
        g.drawCircle(radius + (i * 37) % int(1920 - 2 * radius) + picture * 0.3,
                     radius + (i * 53) % int(1080 - 2 * radius), radius);
        if (fills) g.endFill();
        bmp.draw(shape);
      }
      EXPECT_EQ(bmp.getPixel32(0, 0) >> 24, 0xFFu);  // the picture is used
    }
    EXPECT_EQ(bmp.pendingShapes().waits(), fills);
  }
  platform::setShapeThreads(0);
}

// A thread of the pool that cannot start, as under a limit on a user's tasks: the shapes are
// drawn with the threads that did, down to the drawing thread alone, the picture stays the one a
// single thread draws, and the trace says so once.
TEST(ShapeBands, DrawsWithTheThreadsThatStarted) {
  std::vector<std::string> lines;
  platform::setTraceSink([&](const std::string& line) { lines.push_back(line); });
  const std::vector<uint32_t> one = drawWith(1, false, 0xFF102030u, 21, 1);
  const struct {
    int failing;  // the worker whose start fails
    const char* says;
  } cases[] = {
      {1, "Shapes are drawn with 1 of 5 threads: cannot start another ("},
      {2, "Shapes are drawn with 2 of 5 threads: cannot start another ("},
      {4, "Shapes are drawn with 4 of 5 threads: cannot start another ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "worker " << c.failing << " fails to start");
    lines.clear();
    platform::failShapeThreadStart(c.failing);
    // Drawn three times: from kept spans too, and the pool is used again without a new try.
    const std::vector<uint32_t> fewer = drawWith(5, false, 0xFF102030u, 21, 3);
    platform::failShapeThreadStart(0);
    EXPECT_TRUE(fewer == one) << "the picture differs from one thread's";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
  platform::setTraceSink({});
}

// One job of the pool whose every band waits until all its bands have started: no thread can
// draw two of them, so they are drawn by as many threads as there are bands, the caller and
// every worker of the pool. A band gives up (and so do the others) when the rest do not start
// within the limit, which is there only against a hang: then a worker was not woken.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable started;
  int entered = 0;
  bool gaveUp = false;
  std::set<std::thread::id> threads;

  static void band(const void* job, FT_Library, int, int bands) {
    // The job is this object, handed through the pool as the const pointer it takes.
    auto& r = *static_cast<Rendezvous*>(const_cast<void*>(job));
    std::unique_lock lock(r.mutex);
    r.threads.insert(std::this_thread::get_id());
    ++r.entered;
    r.started.notify_all();
    if (!r.started.wait_for(lock, std::chrono::seconds(30),
                            [&] { return r.entered >= bands || r.gaveUp; })) {
      r.gaveUp = true;
      r.started.notify_all();
    }
  }
};

// Every worker draws a band of every job, the first after the pool started as much as the later
// ones, for which the workers had gone to sleep.
TEST(ShapeBands, EveryWorkerIsWokenForEveryJob) {
  constexpr int kThreads = 4;
  platform::setShapeThreads(kThreads);
  for (int job = 0; job < 4; ++job) {
    SCOPED_TRACE(::testing::Message() << "job " << job);
    if (job > 0) {
      // Long enough for the workers to stop looking for the next job and sleep: the test only
      // shows a worker that is never woken then; it passes without it as well.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Rendezvous r;
    ASSERT_TRUE(platform::raster::runBands(&Rendezvous::band, &r, kThreads, nullptr));
    EXPECT_FALSE(r.gaveUp) << r.entered << " of " << kThreads << " bands started";
    EXPECT_EQ(r.threads.size(), size_t(kThreads));
  }
  platform::setShapeThreads(0);
  platform::setShapeWorkPerThread(0);
}

}  // namespace
