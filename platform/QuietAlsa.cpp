#include "platform/QuietAlsa.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaErrors() {
  // SDL loads the same libasound.so.2 when it opens the device, so the handler holds for it.
  snd_lib_error_set_handler(&ignoreAlsaError);
}

}  // namespace platform
