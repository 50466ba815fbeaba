#pragma once

#include <functional>
#include <string>

namespace platform::UrlOpener {

// Opens a web address with the desktop's handler: runs "xdg-open" with the address as its one
// argument (an argument vector, never a shell), without waiting for it. An empty address, or one
// that starts with "-" (the handler would read it as an option), is refused with a trace line.
// Returns whether the address was handed on.
bool open(const std::string& url);

// The program that opens addresses, searched on PATH unless it holds a "/"; "" puts
// "xdg-open" back. Tests put a stand-in program here.
void setProgram(const std::string& program);

// Replaces the whole opening (tests): the function gets every address that is not refused, and
// no program is started. An empty function puts the real opening back.
void setOpener(std::function<void(const std::string& url)> opener);

// Collects the programs started here that have ended, without blocking, so that none is left
// behind as a zombie. The event loop calls it at every poll; open calls it too.
void reap();

// The programs started here that have not been collected yet.
int running();

// Makes the event loop call reap at every poll (again after a restart of the loop; a second
// call replaces the first).
void attachToEventLoop();

}  // namespace platform::UrlOpener
