// The asset store's live reload: with it on, the event loop has the catalogue's modification
// time looked at every 2000 ms of its clock, and the catalogue is read again when that time has
// grown. The harness's fake clock drives the loop, and the file's time is set by hand, so
// nothing here waits.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lanthorn/Scene.h"
#include "platform/Assets.h"
#include "tests/support/Headless.h"
#include "tests/support/ImageScreen.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TextFixture.h"
#include "tests/support/TraceCapture.h"

namespace {

namespace fs = std::filesystem;

// A scene that does nothing: only the loop and the asset store are under test.
struct Idle {
  void update() {}
  static const lanthorn::SceneClass& cls() {
    static const lanthorn::SceneClass c =
        lanthorn::SceneClass::of<Idle>("Main").method("update", &Idle::update);
    return c;
  }
};

class LiveReload : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetTextModule();
    app = std::make_unique<testsupport::Headless>(
        testsupport::HeadlessOptions{1920, 1080, &Idle::cls()});
    manifest = fs::path(folder.folder()) / "manifest";
    write("first\tTEXT\tfirst.txt\n");
  }
  void TearDown() override {
    app.reset();
    testsupport::resetTextModule();
    platform::Assets::initializeFrom(std::string(QUORLEN_BINARY_DIR) + "/manifest");
  }

  void write(const std::string& content) { std::ofstream(manifest, std::ios::binary) << content; }
  // Rewrites the catalogue with a second entry and moves its time by the shift from what it was.
  void change(std::chrono::seconds shift) {
    const fs::file_time_type before = fs::last_write_time(manifest);
    write("first\tTEXT\tfirst.txt\nsecond\tTEXT\tsecond.txt\n");
    fs::last_write_time(manifest, before + shift);
  }

  testsupport::TempAssets folder;
  std::unique_ptr<testsupport::Headless> app;
  fs::path manifest;
};

TEST_F(LiveReload, TheLoopReadsAGrownCatalogueAgainAtTheNextLookTwoSecondsOn) {
  platform::Assets::initializeFrom(manifest.string(), true);
  app->advance(20);  // the first look: nothing has changed
  ASSERT_TRUE(platform::Assets::exists("first"));
  change(std::chrono::seconds(10));
  app->runFor(1980);  // 1980 ms after the first look: no look yet
  EXPECT_FALSE(platform::Assets::exists("second"));
  app->advance(20);  // 2000 ms after the first look
  EXPECT_TRUE(platform::Assets::exists("second"));
  EXPECT_TRUE(platform::Assets::exists("first"));

  // Each change is seen at the look after it, two seconds after the one before.
  write("third\tTEXT\tthird.txt\n");
  fs::last_write_time(manifest, fs::last_write_time(manifest) + std::chrono::seconds(10));
  app->runFor(1980);
  EXPECT_TRUE(platform::Assets::exists("second"));
  app->advance(20);
  EXPECT_TRUE(platform::Assets::exists("third"));
  EXPECT_FALSE(platform::Assets::exists("first"));
}

TEST_F(LiveReload, OnlyAGrownTimeWithTheWatchOnMakesARead) {
  struct Case {
    const char* what;
    bool watch;
    int shift;  // seconds
    bool read;
  };
  const Case cases[] = {
      {"watched, newer", true, 10, true},
      {"watched, same time", true, 0, false},
      {"watched, older", true, -10, false},
      {"not watched, newer", false, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("first\tTEXT\tfirst.txt\n");
    platform::Assets::initializeFrom(manifest.string(), c.watch);
    app->advance(20);
    change(std::chrono::seconds(c.shift));
    app->runFor(10000);
    EXPECT_EQ(platform::Assets::exists("second"), c.read);
  }
}

// A re-read that fails leaves the store as it was and says why, once for each change of the
// file, however many looks find it unreadable.
TEST_F(LiveReload, AFailedReReadIsTracedOncePerChangeWithItsReason) {
  platform::Assets::initializeFrom(manifest.string(), true);
  app->advance(20);
  testsupport::TraceCapture traces;
  // The lines of the asset store (the loop's other modules, such as the mixer, may trace too).
  auto told = [&traces] {
    std::vector<std::string> out;
    for (const std::string& line : traces.lines()) {
      if (line.rfind("Assets.cpp:", 0) == 0) out.push_back(line.substr(line.find(": ") + 2));
    }
    return out;
  };
  const fs::file_time_type before = fs::last_write_time(manifest);
  fs::remove(manifest);
  fs::create_directory(manifest);
  const std::string warning = "Warning: could not read the asset catalogue \"" + manifest.string() +
                              "\": not a regular file";
  for (int change = 1; change <= 2; ++change) {
    SCOPED_TRACE(change);
    fs::last_write_time(manifest, before + std::chrono::seconds(10 * change));
    app->runFor(10000);  // five looks
    EXPECT_EQ(told(), std::vector<std::string>(size_t(change), warning));
    EXPECT_TRUE(platform::Assets::exists("first"));
  }

  // Readable again: read at the next look, and nothing more is said.
  fs::remove(manifest);
  write("first\tTEXT\tfirst.txt\nsecond\tTEXT\tsecond.txt\n");
  fs::last_write_time(manifest, before + std::chrono::seconds(30));
  app->runFor(2000);
  EXPECT_TRUE(platform::Assets::exists("second"));
  EXPECT_EQ(told().size(), 2u);
}

}  // namespace
