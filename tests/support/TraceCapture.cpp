/*
 * Collects trace output by installing a sink that appends each line while the object lives and
 * removing it on destruction.
 */
#include "tests/support/TraceCapture.h"

#include "platform/Trace.h"

namespace testsupport {

TraceCapture::TraceCapture() {
  platform::setTraceSink([this](const std::string& line) { lines_.push_back(line); });
}

TraceCapture::~TraceCapture() {
  platform::setTraceSink(nullptr);
}

std::vector<std::string> TraceCapture::messages() const {
  std::vector<std::string> out;
  for (const std::string& line : lines_) {
    // "file:line: message"
    const auto first = line.find(':');
    // For "a.cpp:12: bad: x" the first colon is at 5, ": " then at 8, giving "bad: x"; lines
    // lacking either stay whole.
    const auto second = first == std::string::npos ? first : line.find(": ", first + 1);
    out.push_back(second == std::string::npos ? line : line.substr(second + 2));
  }
  return out;
}

}  // namespace testsupport
