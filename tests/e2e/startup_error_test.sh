#!/usr/bin/env bash
# With no display to open the window on, the program writes the error on standard error (the
# "Error" box cannot show) and ends with status -1 (255) at once: whether SDL is told to use X11,
# or is left to pick a video driver itself (it then falls back to one that shows no window, which
# the program must not run on unseen), with no DISPLAY or with one that nobody serves. The
# program's line is the only one there: no library's own complaint comes before it, as the
# Wayland library's about XDG_RUNTIME_DIR did when it was asked with nowhere to look, nor what
# the program that would show the box says: on a GNOME desktop SDL starts zenity, whose Gtk
# warns on standard error that it cannot open the display. A stand-in zenity on PATH does the
# same here, whether or not the real one is installed.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

mkdir "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/zenity" <<ZENITY
#!/bin/sh
touch "$E2E_TMP/zenity-ran"
echo "(zenity:\$\$): Gtk-WARNING **: cannot open display: \$DISPLAY" >&2
exit 1
ZENITY
chmod +x "$E2E_TMP/bin/zenity"

# run_without_display NAME ENV...: runs the program with the environment changes and checks
# that it ends by itself with status 255 and the display error.
run_without_display() {
  local name=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    SDL_AUDIODRIVER=dummy PATH="$E2E_TMP/bin:$PATH" "$@" timeout 20 "$bin" >"$E2E_STDOUT" \
    2>"$E2E_STDERR" || status=$?
  [ "$status" != 124 ] || e2e_fail "$name: the program still ran after 20 s"
  [ "$status" = 255 ] || e2e_fail "$name: status $status, expected 255"
  [ "$(grep -c '' "$E2E_STDERR")" = 1 ] || e2e_fail "$name: more than one line on standard error"
  grep -q "^Cannot start the display: " "$E2E_STDERR" ||
    e2e_fail "$name: no \"Cannot start the display: \" error on standard error"
}

run_without_display "told to use X11" SDL_VIDEODRIVER=x11
run_without_display "no DISPLAY"
# Wayland asked, with a runtime folder that holds no compositor's socket.
mkdir -m 700 "$E2E_TMP/runtime"
run_without_display "no DISPLAY, an empty XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
# A display number far above any Xvfb of the other tests.
run_without_display "unreachable DISPLAY" DISPLAY=:9731
grep -q "offscreen" "$E2E_STDERR" || e2e_fail "the error does not name the driver SDL fell back to"
[ -e "$E2E_TMP/zenity-ran" ] || e2e_fail "SDL never started zenity: its warning was not tried"
echo "startup error test passed"
