#pragma once

namespace platform {

// Keeps ALSA's own error messages off standard error. Without a sound card, opening the audio
// device makes ALSA write several lines of its configuration errors before SDL reports the
// failure; the mixer reports it in one line of its own. Idempotent; call it before the audio
// device is opened.
void silenceAlsaErrors();

}  // namespace platform
