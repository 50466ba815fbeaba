#pragma once

namespace platform {

// Whether SDL's audio, started now, would meet a PulseAudio sound server that has no output or
// no input device at all (one whose only output was removed, say). SDL 2.26 ends the process
// with a segmentation fault in its start then, so the mixer starts it only once the server has
// its devices. False when SDL is told to use another driver, or when no server answers within a
// second (it is never started for the question). The mixer asks on its opening thread, never on
// the event loop's: the answer may take that second.
//
// Once started, SDL's driver asks the same question whenever a device changes, and would end the
// process the same way where the answer comes after the last output went away; PulseDevices.cpp
// defines the client library's pa_context_get_server_info for SDL so that it never does.
bool pulseServerWithoutDevices();

}  // namespace platform
