/*
 * Makes a fresh empty folder in the temporary directory, named after the process id and a counter
 * shared by the process, and removes it with everything inside when destroyed.
 */
#include "tests/support/ScratchDir.h"

#include <atomic>
#include <string>

#include <unistd.h>

namespace testsupport {

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("quorlen-test-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1)));
    // This returns false when the name already exists, so the loop tries the next counter.
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
