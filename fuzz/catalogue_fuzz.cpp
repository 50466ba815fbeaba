// The catalogue reader: any bytes as the file "manifest", read from a scratch file, then the
// lookups the library makes of the ids it asks for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ScratchFile.h"
#include "platform/Assets.h"
#include "platform/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::setTraceSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzzsupport::writeScratchFile("catalogue_fuzz", data, size);

  platform::Assets::initializeFrom(path);
  for (const char* id : {"data/fonts/default/default.fnt", "data/fonts/default/default_0.png",
                         "data/sounds/beep1.ogg", "data/music/grabthem.ogg", "", "a"}) {
    platform::Assets::exists(id);
    platform::Assets::getPath(id);
    platform::Assets::getType(id);
  }
  return 0;
}
