#include "platform/UrlOpener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Trace.h"

namespace fs = std::filesystem;
namespace UrlOpener = platform::UrlOpener;

namespace {

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep concurrent runs and separate tests from sharing files.
    dir = fs::temp_directory_path() /
          ("quorlen-opener-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // Every trace line is kept so the tests can count the reports the opener makes.
    platform::setTraceSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    UrlOpener::setOpener({});
    UrlOpener::setProgram("");
    platform::setTraceSink({});
    fs::remove_all(dir);
  }

  // A stand-in for xdg-open: writes how many arguments it got and each on a line, then waits
  // until the file "go" exists (at most 10 s).
  std::string writeStandIn() {
    const fs::path script = dir / "opener";
    std::ofstream out(script);
    // Writing to ".tmp" and then renaming within the same directory makes "args" appear complete
    // or not at all. The loop waits at most 100 rounds of 0.1 s.
    out << "#!/bin/sh\n"
        << "printf '%s\\n' \"$#\" \"$@\" > '" << (dir / "args").string() << ".tmp'\n"
        << "mv '" << (dir / "args").string() << ".tmp' '" << (dir / "args").string() << "'\n"
        << "i=0; while [ ! -e '" << (dir / "go").string() << "' ] && [ $i -lt 100 ]; do\n"
        << "  sleep 0.1; i=$((i+1)); done\n";
    out.close();
    // The file is created without the execute bit; owner_all makes it runnable as a program.
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }

  template <typename F>
  static bool waitFor(F done) {
    // This polls up to 1000 times at 10 ms intervals, about 10 s, and returns false if the
    // condition never holds.
    for (int i = 0; i < 1000; i++) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  fs::path dir;
  std::vector<std::string> lines;
};

TEST_F(UrlOpenerTest, RefusesAddressesThatWouldReadAsOptions) {
  std::vector<std::string> opened;
  UrlOpener::setOpener([&](const std::string& url) { opened.push_back(url); });
  // Each case is refused: a lone dash, an option name, a leading dash followed by a real address,
  // and the empty string. Each refusal traces one line, which gives the four lines expected below.
  for (const char* url : {"-", "--help", "-e http://example.com", ""}) {
    EXPECT_FALSE(UrlOpener::open(url)) << url;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(lines.size(), 4u);
  // A dash later in the address is harmless, so this address is passed through unchanged.
  EXPECT_TRUE(UrlOpener::open("http://example.com/-a"));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/-a"}));
}

TEST_F(UrlOpenerTest, StartsTheProgramWithTheAddressAsOneArgumentWithoutWaitingAndReapsIt) {
  UrlOpener::setProgram(writeStandIn());
  // Shell syntax in the address stays text: no shell ever sees it.
  const std::string url = "http://example.com/a b?x=1&y='2';touch " + (dir / "pwned").string() +
                          " $(touch " + (dir / "pwned2").string() + ")";
  ASSERT_TRUE(UrlOpener::open(url));
  // The stand-in is still waiting for "go", so open did not wait for it.
  EXPECT_EQ(UrlOpener::running(), 1);
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "args"); }));
  // reap does not block; the child is still waiting for "go", so it stays counted.
  UrlOpener::reap();
  EXPECT_EQ(UrlOpener::running(), 1);

  std::ofstream(dir / "go").close();
  EXPECT_TRUE(waitFor([] {
    UrlOpener::reap();
    return UrlOpener::running() == 0;
  }));

  std::ifstream in(dir / "args");
  std::stringstream args;
  args << in.rdbuf();
  // The first line, "1", is the argument count: the spaces, quotes, semicolon and $( ) all arrived
  // inside one argument.
  EXPECT_EQ(args.str(), "1\n" + url + "\n");
  // Either file would exist only if a shell had interpreted the address.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(UrlOpenerTest, TheProgramGetsTheDefaultActionOfSigpipeBack) {
  // A stand-in that writes the signals it ignores (its SigIgn line) and ends.
  const fs::path script = dir / "opener";
  const fs::path report = dir / "sigign";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "grep SigIgn /proc/$$/status > '" << report.string() << ".tmp'\n"
        << "mv '" << report.string() << ".tmp' '" << report.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  UrlOpener::setProgram(script.string());

  // The program ignores SIGPIPE; the test process does too while it starts the stand-in.
  struct sigaction ignore {
  }, before{};
  // Under POSIX an ignored signal stays ignored across exec. Ignoring SIGPIPE here therefore tests
  // that open itself restores the default in the child.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  const bool opened = UrlOpener::open("http://example.com");
  // The previous disposition is restored before any ASSERT can return early, so later tests run
  // with normal SIGPIPE handling.
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(opened);

  ASSERT_TRUE(waitFor([&] { return fs::exists(report); }));
  EXPECT_TRUE(waitFor([] {
    UrlOpener::reap();
    return UrlOpener::running() == 0;
  }));
  std::ifstream in(report);
  std::string name, mask;
  in >> name >> mask;
  ASSERT_EQ(name, "SigIgn:");
  // SigIgn is a hexadecimal mask in which signal n is bit n-1. SIGPIPE, signal 13, is therefore
  // bit 12.
  const unsigned long long ignored = std::stoull(mask, nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << "SigIgn " << mask;
}

TEST_F(UrlOpenerTest, AMissingProgramIsReportedAndNothingRuns) {
  UrlOpener::setProgram((dir / "no-such-program").string());
  // A program that cannot be started makes open return false, leaves no child counted, and traces
  // one line that quotes the address.
  EXPECT_FALSE(UrlOpener::open("http://example.com"));
  EXPECT_EQ(UrlOpener::running(), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Cannot open the web address \"http://example.com\""), std::string::npos);
}

}  // namespace
