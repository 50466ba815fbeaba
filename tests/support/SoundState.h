#pragma once

// Helpers shared by the sound tests.

#include <optional>
#include <string>

namespace testsupport {

// Puts the sound module back to its start-up state: every registry and channel emptied, no fade
// or mute in progress, then Music::init.
void resetMusic();

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
