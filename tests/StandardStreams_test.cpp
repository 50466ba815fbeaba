#include "shell/StandardStreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/Trace.h"

namespace {

// Runs body in a forked child, so that the descriptors it closes and the signal dispositions it
// changes stay there, and returns the child's wait status. The body's result is the child's exit
// status: 0 for success, anything else names the check that failed.
int inChild(const std::function<int()>& body) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Whether fd is open on /dev/null with the given access mode.
bool onDevNull(int fd, int mode) {
  struct stat null {
  }, st{};
  if (stat("/dev/null", &null) != 0 || fstat(fd, &st) != 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  return S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev && flags >= 0 &&
         (flags & O_ACCMODE) == mode;
}

TEST(StandardStreams, ClosedDescriptorsAreOpenedOnDevNullAndOpenOnesAreKept) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    const int status = inChild([&closed] {
      // Each standard descriptor that stays open is a pipe here, to tell it from /dev/null.
      int kept[2];
      if (pipe(kept) != 0) return 10;
      for (int fd = 0; fd <= 2; ++fd) {
        if (dup2(fd == 0 ? kept[0] : kept[1], fd) < 0) return 11;
      }
      close(kept[0]);
      close(kept[1]);
      for (int fd : closed) close(fd);
      shell::StandardStreams::guard();
      // A file opened now does not take a standard descriptor.
      const int next = open("/dev/null", O_RDONLY);
      if (next <= 2) return 12;
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        struct stat st {};
        if (fstat(fd, &st) != 0) return 20 + fd;
        if (wasClosed && !onDevNull(fd, fd == 0 ? O_RDONLY : O_WRONLY)) return 30 + fd;
        if (!wasClosed && !S_ISFIFO(st.st_mode)) return 40 + fd;
      }
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "closed " << closed.size() << " from " << closed[0];
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed " << closed.size() << " from " << closed[0];
  }
}

TEST(StandardStreams, TraceLinesToAPipeWithoutReaderAreDropped) {
  const int status = inChild([] {
    int ends[2];
    if (pipe(ends) != 0) return 10;
    close(ends[0]);
    shell::StandardStreams::guard();
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) return 11;
    // The program's standard output, unbuffered as the program makes it, on the dead pipe:
    // every line fails and is dropped, and the ones after it too.
    if (dup2(ends[1], STDOUT_FILENO) < 0) return 13;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    platform::setTraceSink({});
    for (int i = 0; i < 3; ++i) platform::trace("Sound is off: no audio device (test)");
    return std::ferror(stdout) ? 0 : 14;
  });
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
