/*
 * Opens addresses by starting the configured program through posix_spawn, never a shell, or by
 * calling a replacement function instead. The children it starts are kept in process-wide state so
 * that reap can collect them without blocking; reap runs at each open and, once attached, at every
 * event-loop poll.
 */
#include "platform/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Lib.h"
#include "platform/Trace.h"

extern char** environ;

namespace platform::UrlOpener {

namespace {

struct State {
  std::string program = "xdg-open";
  std::function<void(const std::string&)> opener;
  std::vector<pid_t> children;
  int pollHook = 0;
};

State& state() {
  static State s;
  return s;
}

// Starts program with the one argument url; stdin is /dev/null, signals are back at their
// defaults. Returns the child, or -1 with errno set.
pid_t spawn(const std::string& program, const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The child reads /dev/null rather than the program's own standard input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // SIGPIPE and SIGCHLD are reset to their default action in the child, and the empty mask below
  // leaves none of its signals blocked.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv needs non-const char pointers, so both strings are copied.
  std::string arg0 = program, arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  // posix_spawnp searches PATH for a bare name; a name holding a "/" is used as a path.
  const int err = program.find('/') == std::string::npos
                      ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ)
                      : posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    // posix_spawn returns its error rather than setting errno, so it is copied into errno for the
    // caller's strerror.
    errno = err;
    return -1;
  }
  return pid;
}

}  // namespace

bool open(const std::string& url) {
  State& s = state();
  // Reaping first keeps running() current even when the event loop is not attached.
  reap();
  // The address is checked before the opener is called, so a replacement opener never receives a
  // refused address.
  if (url.empty() || url[0] == '-') {
    trace("Not opening the web address \"" + url + "\": it is empty or starts with \"-\"");
    return false;
  }
  if (s.opener) {
    s.opener(url);
    return true;
  }
  const pid_t pid = spawn(s.program, url);
  if (pid < 0) {
    trace("Cannot open the web address \"" + url + "\" with " + s.program + ": " +
          std::strerror(errno));
    return false;
  }
  s.children.push_back(pid);
  return true;
}

void setProgram(const std::string& program) {
  state().program = program.empty() ? "xdg-open" : program;
}

void setOpener(std::function<void(const std::string& url)> opener) {
  state().opener = std::move(opener);
}

void reap() {
  std::erase_if(state().children, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A child leaves the list once it is collected, or once waitpid reports it is no longer a
    // child; a result of 0 means it is still running.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

int running() {
  return static_cast<int>(state().children.size());
}

void attachToEventLoop() {
  State& s = state();
  // The earlier hook is removed first, so reap is hooked in only once.
  if (s.pollHook) Lib::removePollHook(s.pollHook);
  s.pollHook = Lib::addPollHook(&reap);
}

}  // namespace platform::UrlOpener

// The framework's way to open a web address with the system's browser.
void platform::Lib::getURL(const std::string& url) {
  UrlOpener::open(url);
}
