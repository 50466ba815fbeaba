#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace platform {

// Where a call stands in the source: std::source_location, or, under a clang too old to build
// the standard library's one (the fuzzing build's clang 14), the same two facts from the
// compiler's __builtin_FILE and __builtin_LINE.
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
struct SourceLocation {
  const char* file_ = "";
  unsigned line_ = 0;
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) noexcept {
    return {file, line};
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }
};
#else
using SourceLocation = std::source_location;
#endif

// Writes "file:line: message" and a line break to standard output, where file is the
// base name of the calling source file.
void trace(const std::string& message, SourceLocation where = SourceLocation::current());

// Tests capture trace lines by installing a sink; an empty function restores stdout.
void setTraceSink(std::function<void(const std::string& line)> sink);

}  // namespace platform
