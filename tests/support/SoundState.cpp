#include "tests/support/SoundState.h"

#include <cstdlib>

#include "lanthorn/Music.h"

namespace testsupport {

void resetMusic() {
  namespace Music = lanthorn::Music;
  Music::songindex.clear();
  Music::musicchan.clear();
  Music::songvolumelevels.clear();
  Music::effectindex.clear();
  Music::efchan.clear();
  Music::volumelevels.clear();
  Music::musicchannel = nullptr;
  Music::efchannel.clear();
  Music::temptransform.reset();
  Music::musicfadein = 0;
  Music::mutebutton = 0;
  Music::init();
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_, old_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace testsupport
