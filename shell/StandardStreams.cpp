#include "shell/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace shell::StandardStreams {

bool openMissing() {
  bool all = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: fd itself when those below it are open, else moved there.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) {
      all = false;
      continue;
    }
    if (null != fd) {
      if (dup2(null, fd) < 0) all = false;
      close(null);
    }
  }
  return all;
}

void ignoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void guard() {
  openMissing();
  ignoreBrokenPipes();
}

}  // namespace shell::StandardStreams
