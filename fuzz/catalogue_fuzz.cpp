// The catalogue reader: any bytes as the file "manifest", read from a scratch file, then the
// lookups the library makes of the ids it asks for.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Assets.h"
#include "platform/Trace.h"

namespace {

// A scratch file of this process, removed at exit.
const std::string& scratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/catalogue_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] { std::remove(removeAtExit.c_str()); });
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::setTraceSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = scratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  platform::Assets::initializeFrom(path);
  for (const char* id : {"data/fonts/default/default.fnt", "data/fonts/default/default_0.png",
                         "data/sounds/beep1.ogg", "data/music/grabthem.ogg", "", "a"}) {
    platform::Assets::exists(id);
    platform::Assets::getPath(id);
    platform::Assets::getType(id);
  }
  return 0;
}
