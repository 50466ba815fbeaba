#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Collects trace lines while it lives.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  // The message of each line, without its "file:line: " lead.
  std::vector<std::string> messages() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace testsupport
