#pragma once

namespace platform {

// Sends standard error to /dev/null while it lives, then puts it back. The error box is shown
// by whatever the desktop has (SDL starts zenity on a GNOME desktop), and that program writes
// its own complaints to the standard error it inherits (Gtk's "cannot open display" where there
// is none); the program's own line, written before, is the only one there.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the standard error it replaced; -1 when it was left alone
};

}  // namespace platform
