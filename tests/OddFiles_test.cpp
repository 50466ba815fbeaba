// Asset files that are not plain files of a sane size: a FIFO, a device, a directory, a file
// beyond the size bound. Every reader refuses them at once with the same result as for a
// missing file (the same error or trace, nothing registered) but for the reason it gives in
// that line: nothing waits for a writer, and nothing reads without end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/util/Fontfile.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "tests/support/FontFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempAssets.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Fifo, Device, Directory, Oversize };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::Fifo:
      return "fifo";
    case Kind::Device:
      return "device";
    case Kind::Directory:
      return "directory";
    case Kind::Oversize:
      return "oversize";
  }
  return "";
}

// The reason given for refusing an odd file of the kind.
std::string reasonFor(Kind kind) {
  return kind == Kind::Oversize ? "larger than 64 MB" : "not a regular file";
}

// Puts an odd file of the kind at the path, in place of whatever is there.
void makeOdd(Kind kind, const fs::path& path) {
  fs::remove_all(path);
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Kind::Device:
      fs::create_symlink("/dev/zero", path);  // endless zeros behind an ordinary name
      break;
    case Kind::Directory:
      fs::create_directory(path);
      break;
    case Kind::Oversize:
      std::ofstream(path) << "x";
      fs::resize_file(path, platform::RegularFile::kMaxBytes + 1);  // sparse: costs no disk
      break;
  }
}

// Opens the writing end of a FIFO (and closes it at once) whenever the test has not finished
// within a generous time, so that a reader stuck in open() waiting for a writer gets an empty
// file and the test fails instead of hanging.
class FifoRescue {
 public:
  explicit FifoRescue(fs::path fifo) : fifo_(std::move(fifo)) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) return;
      while (!finished_) {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          ::close(fd);
          rescued_ = true;
        }
        done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; });
      }
    });
  }
  ~FifoRescue() { stop(); }
  FifoRescue(const FifoRescue&) = delete;
  FifoRescue& operator=(const FifoRescue&) = delete;

  // Ends the watch; true when a reader had to be rescued.
  bool stop() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable()) thread_.join();
    return rescued_;
  }

 private:
  fs::path fifo_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::atomic<bool> rescued_ = false;
  std::thread thread_;
};

// What one read of an asset came to.
struct Outcome {
  std::string raised;               // the error's text, "" when none
  std::vector<std::string> traces;  // trace lines written meanwhile
  bool got = false;                 // whether the reader handed something over
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "{raised \"" << o.raised << "\", got " << o.got << ", traces";
  for (const std::string& line : o.traces) out << " \"" << line << "\"";
  return out << "}";
}

// The outcome with the reason `from` replaced by `to` in its error and its trace lines; `from`
// must be there.
Outcome withReason(Outcome o, const std::string& from, const std::string& to) {
  bool found = false;
  const auto replace = [&](std::string& text) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      at += to.size();
      found = true;
    }
  };
  replace(o.raised);
  for (std::string& line : o.traces) replace(line);
  EXPECT_TRUE(found) << "no \"" << from << "\" in " << o;
  return o;
}

Outcome outcomeOf(const std::function<bool()>& read) {
  Outcome o;
  platform::setTraceSink([&](const std::string& line) { o.traces.push_back(line); });
  try {
    o.got = read();
  } catch (const platform::Error& e) {
    o.raised = e.what();
  }
  platform::setTraceSink(nullptr);
  return o;
}

// One reader of asset files, and the file of it the test makes odd.
struct Reader {
  const char* label;
  const char* file;  // relative to the catalogue's folder
  std::function<bool(const std::string& folder)> read;
  bool anySize = false;  // reads only what it needs (the PNG decoder's own limits bound it)
};

const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"catalogue", "manifest",
       [](const std::string& folder) {
         platform::Assets::initializeFrom(folder + "/manifest");
         return platform::Assets::exists("data/a.txt");
       }},
      {"text", "data/a.txt",
       [](const std::string&) {
         platform::Assets::getText("data/a.txt");
         return true;
       }},
      {"image", "data/graphics/a.png",
       [](const std::string&) {
         return platform::Assets::getBitmapData("data/graphics/a.png") != nullptr;
       },
       true},
      {"truetype", "data/fonts/t/t.ttf",
       [](const std::string&) {
         return platform::Assets::getFont("data/fonts/t/t.ttf") != nullptr;
       }},
      {"bitmap_font", "data/fonts/b/b.fnt",
       [](const std::string&) {
         lanthorn::util::Fontfile font("b");
         return true;
       }},
  };
  return all;
}

struct Case {
  Kind kind;
  size_t reader;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << nameOf(c.kind) << " " << readers()[c.reader].label;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (Kind kind : {Kind::Fifo, Kind::Device, Kind::Directory, Kind::Oversize}) {
    for (size_t r = 0; r < readers().size(); ++r) {
      if (kind == Kind::Oversize && readers()[r].anySize) continue;
      all.push_back({kind, r});
    }
  }
  return all;
}

class OddFiles : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { lanthorn::bitmapFont::BitmapFont::clearFonts(); }
  void TearDown() override { lanthorn::bitmapFont::BitmapFont::clearFonts(); }
};

TEST_P(OddFiles, ReadsAsAMissingFileDoesButSaysWhy) {
  const Kind kind = GetParam().kind;
  const Reader& reader = readers()[GetParam().reader];
  testsupport::TempAssets assets;
  assets.addText("data/a.txt", "text");
  assets.addPng("data/graphics/a.png", platform::BitmapData(2, 2, true, 0xFFFFFFFF));
  assets.addLink("data/fonts/t/t.ttf", assets.folder() + "/data/fonts/t/t.ttf");
  fs::create_directories(assets.folder() + "/data/fonts/t");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                assets.folder() + "/data/fonts/t/t.ttf");
  assets.addText("data/fonts/b/b.fnt", testsupport::fixtureDescription());
  assets.addPng("data/fonts/b/b_0.png", *testsupport::fixturePage());
  assets.load();
  const fs::path file = fs::path(assets.folder()) / reader.file;

  makeOdd(kind, file);
  Outcome odd;
  {
    FifoRescue rescue(kind == Kind::Fifo ? file : fs::path());
    odd = outcomeOf([&] { return reader.read(assets.folder()); });
    EXPECT_FALSE(rescue.stop()) << "the reader waited for a writer of the FIFO";
  }
  fs::remove_all(file);
  const Outcome missing = outcomeOf([&] { return reader.read(assets.folder()); });
  EXPECT_EQ(odd, withReason(missing, "No such file or directory", reasonFor(kind)));
  EXPECT_FALSE(missing.got);
}

INSTANTIATE_TEST_SUITE_P(OddFiles, OddFiles, ::testing::ValuesIn(cases()), [](const auto& test) {
  return std::string(nameOf(test.param.kind)) + "_" + readers()[test.param.reader].label;
});

// Sound effects and songs are handed to the sound library by path: an odd file is refused
// before that, as a file it cannot load.
TEST(OddFilesSound, IsRefusedBeforeTheMixerOpensIt) {
  const std::string folder = testing::TempDir() + "quorlen-odd-sound-" + std::to_string(getpid());
  fs::create_directories(folder);
  // SDL's disk driver: a device that opens everywhere, writing what is played to a file.
  const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const testsupport::ScopedEnv output("SDL_DISKAUDIOFILE", folder + "/out.raw");
  const std::unique_ptr<platform::SoundBackend> mixer = platform::SoundSystem::makeMixer();
  mixer->awaitDevice();
  const std::string path = folder + "/beep.ogg";
  ASSERT_EQ(mixer->load(path, false), nullptr) << "the mixer did not open";

  for (Kind kind : {Kind::Fifo, Kind::Device, Kind::Directory, Kind::Oversize}) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(std::string(nameOf(kind)) + (stream ? " song" : " sound"));
      makeOdd(kind, path);
      Outcome odd;
      {
        FifoRescue rescue(kind == Kind::Fifo ? fs::path(path) : fs::path());
        odd = outcomeOf([&] { return mixer->load(path, stream) != nullptr; });
        // The FIFO comes first: a mixer that opens it would next read the device without end.
        ASSERT_FALSE(rescue.stop()) << "the mixer waited for a writer of the FIFO";
      }
      EXPECT_FALSE(odd.got);
      ASSERT_EQ(odd.traces.size(), 1u) << odd;
      const std::string says =
          std::string("Cannot load the ") + (stream ? "song" : "sound") + " \"" + path + "\": ";
      EXPECT_NE(odd.traces[0].find(says), std::string::npos) << odd;
    }
  }
  // A real sound still loads.
  EXPECT_NE(mixer->load(QUORLEN_BINARY_DIR "/data/sounds/beep1.ogg", false), nullptr);
  fs::remove_all(folder);
}

// A catalogue line that cannot be read is echoed, cut to its first 200 characters (never in the
// middle of one); the lines around it are read.
TEST(OddFilesCatalogueLine, MalformedLineIsEchoedCutTo200Characters) {
  testsupport::TempAssets assets;
  assets.addText("data/a.txt", "text");
  assets.load();
  const std::string longLine = std::string(199, 'x') + "\xC3\xA9" + std::string(300, 'y');
  {
    std::ofstream out(assets.folder() + "/manifest", std::ios::app | std::ios::binary);
    out << longLine << "\nshort line\n"
        << "data/b.txt\tTEXT\tdata/a.txt\n";
  }
  const Outcome o = outcomeOf([&] {
    platform::Assets::initializeFrom(assets.folder() + "/manifest");
    return platform::Assets::exists("data/a.txt") && platform::Assets::exists("data/b.txt");
  });
  EXPECT_TRUE(o.got);
  ASSERT_EQ(o.traces.size(), 2u) << o;
  const std::string prefix = "Skipping a malformed catalogue line: ";
  const auto echoed = [&](const std::string& line) {
    const size_t at = line.find(prefix);
    return at == std::string::npos ? "(no echo)" : line.substr(at + prefix.size());
  };
  EXPECT_EQ(echoed(o.traces[0]), std::string(199, 'x') + "\xC3\xA9");
  EXPECT_EQ(echoed(o.traces[1]), "short line");
}

}  // namespace
