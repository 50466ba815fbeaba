#pragma once

// The language run-time's process services: the start of the run-time (standard streams,
// its random source, the command line), the executable's path, the working directory and
// ending the process at once.

#include <string>
#include <vector>

namespace platform::Sys {

// Starts the run-time: makes stdin, stdout and stderr unbuffered, seeds the random source from
// the clock combined with the process id, and keeps the command line. There is no console to
// attach to on this system, so nothing else happens.
void start(int argc, char** argv);

// The command-line arguments after the program name.
const std::vector<std::string>& arguments();
bool hasArgument(const std::string& argument);

// A uniform real in [0, 1) from the run-time's random source.
double random();

// The full path of the executable file ("" when it cannot be found).
std::string executablePath();

// Sets the working directory; throws platform::Error when it cannot.
void setCwd(const std::string& path);

// Ends the process at once with the given status: the standard streams are flushed, nothing
// else is cleaned up.
[[noreturn]] void exit(int status);

}  // namespace platform::Sys
