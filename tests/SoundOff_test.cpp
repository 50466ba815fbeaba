// The real mixer where no sound device can be opened: it stays silent and says so in exactly
// one line, with nothing of the audio libraries' own chatter around it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "tests/support/SoundState.h"

namespace {

using testsupport::ScopedEnv;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

TEST(SoundOff, NoDeviceWritesOneLineThatSoundIsOff) {
  struct Case {
    const char* name;
    const char* driver;
  };
  // ALSA with a device that does not exist, as on a machine without a sound card (ALSA would
  // write its configuration errors), and an audio driver SDL does not have.
  const Case cases[] = {{"ALSA without a device", "alsa"}, {"no such driver", "quorlen-none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv driver{"SDL_AUDIODRIVER", c.driver};
    ScopedEnv device{"AUDIODEV", "quorlen-no-such-device"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
      auto mixer = platform::SoundSystem::makeMixer();
      mixer->awaitDevice();
      // Silent: sounds load with length 0.
      auto sound = mixer->load(QUORLEN_BINARY_DIR "/data/sounds/beep1.ogg", false);
      ASSERT_TRUE(sound);
      EXPECT_EQ(sound->length(), 0);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> all = lines(out);
    for (const std::string& line : lines(err)) all.push_back(line);
    ASSERT_EQ(all.size(), 1u) << "stdout:\n" << out << "stderr:\n" << err;
    EXPECT_NE(all[0].find("Sound is off: no audio device ("), std::string::npos) << all[0];
    EXPECT_EQ(lines(out).size(), 1u);  // a trace line, on standard output
  }
}

}  // namespace
