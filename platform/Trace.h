#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace platform {

// Writes "file:line: message" and a line break to standard output, where file is the
// base name of the calling source file.
void trace(const std::string& message,
           std::source_location where = std::source_location::current());

// Tests capture trace lines by installing a sink; an empty function restores stdout.
void setTraceSink(std::function<void(const std::string& line)> sink);

}  // namespace platform
