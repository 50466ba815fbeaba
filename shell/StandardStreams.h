#pragma once

// The standard streams made safe before anything else runs.
//
// A launcher or a daemon wrapper may start the program with descriptor 0, 1 or 2 closed. The
// next file opened (by the program or by a library: the X connection, a D-Bus socket) would
// then take that number, and every line written to "standard output" would go into it. And a
// standard output or error that is a pipe whose reader has gone would end the program with
// SIGPIPE at its next line.

namespace shell::StandardStreams {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed (0 for reading, 1 and 2
// for writing); open ones are left as they are. Returns false when one stays closed because
// /dev/null cannot be opened. Only async-signal-safe calls.
bool openMissing();

// Ignores SIGPIPE: a write to a pipe whose reader has gone fails with EPIPE instead, and the
// line is dropped. Programs started later get the default back (platform/UrlOpener).
void ignoreBrokenPipes();

// Both, called first thing in main.
void guard();

}  // namespace shell::StandardStreams
