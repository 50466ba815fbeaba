/*
 * Formats trace lines as "base name:line: message" and hands each to the installed sink, or, when
 * none is installed, writes it with a line break to stdout.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace platform {

namespace {
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void setTraceSink(std::function<void(const std::string& line)> s) {
  sink() = std::move(s);
}

void trace(const std::string& message, SourceLocation where) {
  std::string_view file = where.file_name();
  // Only "/" separates directories here, so the base name is whatever follows the last "/".
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::string line = std::string(file) + ":" + std::to_string(where.line()) + ": " + message;
  if (sink()) {
    sink()(line);
    return;
  }
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace platform
