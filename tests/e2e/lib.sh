# Shared helpers for the end-to-end tests of the real binary. Source it from a test script:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start_display 1920x1080        # Xvfb on a free display, then openbox
#   e2e_launch "$1"                    # the binary started, its window shown and focused
#   e2e_word "circle"                  # typed through XTEST into the focused window, and Enter
#   e2e_screenshot "$E2E_SHOTS/x.png"  # the whole screen
#   e2e_wait_exit 10                   # sets E2E_STATUS: exit status, or "timeout"
#
# e2e_launch is e2e_start_app (extra arguments are passed on), e2e_wait_window (its window id,
# in $E2E_WID) and e2e_focus; e2e_word is e2e_type and e2e_key Return.
#
# Everything started here is stopped when the script exits. Screenshots and the program's output
# go to $E2E_SHOTS (default: a temporary folder removed at exit; set E2E_SHOTS to keep them).
# The program's standard output and error are in $E2E_STDOUT and $E2E_STDERR. A crash fails the
# test: the program's standard error is checked for one when it is started again and at exit, and
# a program ended by a crash's signal fails e2e_wait_exit.

set -euo pipefail

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quorlen-e2e.XXXXXX")
E2E_SHOTS=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$E2E_SHOTS"
E2E_STDOUT=$E2E_TMP/stdout
E2E_STDERR=$E2E_TMP/stderr
E2E_XVFB_PID=
E2E_WM_PID=
E2E_APP_PID=

e2e_log() { echo "[e2e] $*" >&2; }

# e2e_copy_program BIN NAME: a fresh copy of the program BIN with the catalogue and data/ of its
# build folder, in $E2E_TMP/NAME; prints the folder.
e2e_copy_program() {
  local build dir=$E2E_TMP/$2
  build=$(dirname "$1")
  mkdir -p "$dir"
  cp "$1" "$build/manifest" "$dir/"
  cp -r "$build/data" "$dir/"
  echo "$dir"
}

# What a crash or a sanitizer's report leaves on standard error.
E2E_CRASH_PATTERN='Segmentation|Aborted|AddressSanitizer|LeakSanitizer|ThreadSanitizer|runtime error|terminate called'

# e2e_check_crash [WHAT]: fails when the program's standard error shows a crash.
e2e_check_crash() {
  if [ -f "$E2E_STDERR" ] && grep -qE "$E2E_CRASH_PATTERN" "$E2E_STDERR"; then
    e2e_fail "${1:-the program}: crashed"
  fi
}

# Stops everything the script started and removes the temporary folder; a script that was to end
# well fails when the program's last output shows a crash.
e2e_cleanup() {
  local status=$? pid
  for pid in "$E2E_APP_PID" "$E2E_WM_PID" "$E2E_XVFB_PID"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  wait 2>/dev/null || true
  local crashed=
  if [ "$status" = 0 ] && ! (e2e_check_crash); then crashed=yes; fi
  rm -rf "$E2E_TMP"
  # Otherwise the script's own status stands.
  [ -z "$crashed" ] || exit 1
}
trap e2e_cleanup EXIT

# Prints the program's output and fails the test.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -f "$E2E_STDOUT" ]; then echo "--- stdout" >&2; tail -n 40 "$E2E_STDOUT" >&2; fi
  if [ -f "$E2E_STDERR" ]; then echo "--- stderr" >&2; tail -n 40 "$E2E_STDERR" >&2; fi
  exit 1
}

# e2e_start_display WIDTHxHEIGHT: an X server on a display number nobody uses (Xvfb picks it
# and reports it through -displayfd), then openbox on it. Exports DISPLAY.
e2e_start_display() {
  local size=${1:-1920x1080}
  local fdfile=$E2E_TMP/displayfd
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fdfile" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  local n=
  for _ in $(seq 200); do
    n=$(tr -dc '0-9' <"$fdfile")
    [ -n "$n" ] && break
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    sleep 0.05
  done
  [ -n "$n" ] || e2e_fail "Xvfb reported no display"
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  e2e_fail "openbox did not start"
}

# e2e_start_app BINARY [ARGS...]: starts the program in the background (working directory as
# it is; cd first to test another one), once the output of the one before shows no crash.
e2e_start_app() {
  e2e_check_crash "the program started before"
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  "$@" >"$E2E_STDOUT" 2>"$E2E_STDERR" &
  E2E_APP_PID=$!
}

# e2e_wait_window [TIMEOUT_S]: prints the id of the program's visible window once it is there
# and has stayed the same for half a second (SDL may replace its first window when it sets up
# the renderer).
e2e_wait_window() {
  local timeout=${1:-20} wid= prev= same=0
  for _ in $(seq $((timeout * 10))); do
    wid=$(xdotool search --onlyvisible --pid "$E2E_APP_PID" 2>/dev/null | tail -n 1 || true)
    if [ -n "$wid" ] && [ "$wid" = "$prev" ] && xdotool getwindowgeometry "$wid" >/dev/null 2>&1; then
      same=$((same + 1))
      if [ "$same" -ge 5 ]; then
        echo "$wid"
        return 0
      fi
    else
      same=0
    fi
    prev=$wid
    e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended before its window showed"
    sleep 0.1
  done
  e2e_fail "no steady window after ${timeout}s"
}

# e2e_focus WINDOW: gives the window the keyboard focus.
e2e_focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

# e2e_launch BINARY [ARGS...]: e2e_start_app, then waits for the program's steady window and
# gives it the keyboard focus; the window's id is in E2E_WID. Call it directly, not in $(...).
E2E_WID=
e2e_launch() {
  e2e_start_app "$@"
  E2E_WID=$(e2e_wait_window)
  e2e_focus "$E2E_WID"
}

# e2e_key KEY...: key presses (xdotool names: Escape, Return, alt+Return, BackSpace ...), each
# held down for 150 ms, as a hand presses them (`xdotool key` taps them with no hold).
e2e_key() {
  local k
  for k in "$@"; do
    xdotool keydown "$k"
    sleep 0.15
    xdotool keyup "$k"
    sleep 0.05
  done
}

# e2e_type TEXT: types the text one key at a time.
e2e_type() { xdotool type --delay 60 -- "$1"; }

# e2e_word WORD: types the word and presses Enter, as a player hands a word to the toy.
e2e_word() {
  e2e_type "$1"
  e2e_key Return
}

# e2e_screenshot FILE: the whole screen as a PNG.
e2e_screenshot() { import -window root "$1"; }

# e2e_geometry WINDOW: prints "X Y WIDTH HEIGHT" of the window on the screen.
e2e_geometry() {
  local X=0 Y=0 WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}

# e2e_screen_size: prints "WIDTH HEIGHT" of the X screen.
e2e_screen_size() { xdotool getdisplaygeometry; }

# e2e_mean FILE: the mean brightness of a picture, 0 to 1.
e2e_mean() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }

# e2e_pixel FILE X Y: the colour of one pixel as "srgb(r,g,b)".
e2e_pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# e2e_alive PID: true while the process runs (a process that ended but was not waited for yet
# does not count).
e2e_alive() {
  [ -r "/proc/$1/stat" ] || return 1
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# e2e_wait_exit [TIMEOUT_S]: waits for the program to end and sets E2E_STATUS to its exit
# status, or to "timeout" when it still runs after the timeout. Call it directly, not in $(...):
# only this shell can wait for the program.
E2E_STATUS=
e2e_wait_exit() {
  local timeout=${1:-10}
  E2E_STATUS=timeout
  for _ in $(seq $((timeout * 20))); do
    if ! e2e_alive "$E2E_APP_PID"; then
      E2E_STATUS=0
      wait "$E2E_APP_PID" || E2E_STATUS=$?
      E2E_APP_PID=
      # SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE and SIGSEGV.
      case "$E2E_STATUS" in
        132 | 133 | 134 | 135 | 136 | 139) e2e_fail "the program crashed (status $E2E_STATUS)" ;;
      esac
      return 0
    fi
    sleep 0.05
  done
}
