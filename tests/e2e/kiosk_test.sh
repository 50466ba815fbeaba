#!/usr/bin/env bash
# The real program as an unattended kiosk under Xvfb with openbox. In exhibition mode "yes" (a
# repeat of "exhibitionmode"), Escape, the quit words, Alt+F4 and a close request from another
# program (wmctrl -c) all leave it running full screen; SIGTERM and SIGINT still end it. Out of
# exhibition mode a close request ends it with status 0.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
command -v wmctrl >/dev/null || e2e_fail "wmctrl is missing (scripts/setup installs it)"

e2e_start_display 1366x768
read -r sw sh < <(e2e_screen_size)

# start_kiosk: starts the program with SIGINT handled as by default (a background job of a
# script would ignore it), waits for its window and, with "on", turns exhibition mode on.
start_kiosk() {
  e2e_launch env --default-signal=INT "$bin"
  wid=$E2E_WID
  sleep 0.3
  if [ "$1" = on ]; then
    e2e_word "exhibitionmode"
    sleep 0.3
  fi
}

# still_running WHAT: the program runs on, full screen, after WHAT.
still_running() {
  sleep 1.5
  e2e_alive "$E2E_APP_PID" || e2e_fail "$1 ended the program in exhibition mode"
  local x y w h
  read -r x y w h < <(e2e_geometry "$wid")
  [ "$x $y $w $h" = "0 0 $sw $sh" ] || e2e_fail "after $1 the window is at $x,$y size ${w}x$h"
  xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    e2e_fail "after $1 the window is not full screen"
}

start_kiosk on
# A visitor's "yes" runs "exhibitionmode" again, and leaves the mode on.
e2e_word "yes"
e2e_key Escape
still_running "\"yes\" and Escape"
e2e_word "quit"
still_running "the word quit"
e2e_focus "$wid"
e2e_key alt+F4
still_running "Alt+F4"
wmctrl -i -c "$wid"
still_running "wmctrl -c"
shot=$E2E_SHOTS/kiosk_refused_close.png
e2e_screenshot "$shot"
kill -TERM "$E2E_APP_PID"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "SIGTERM in exhibition mode: status $E2E_STATUS"

start_kiosk on
kill -INT "$E2E_APP_PID"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "SIGINT in exhibition mode: status $E2E_STATUS"

# Exhibition mode turned on and off again: the close request ends the program.
start_kiosk on
e2e_word "exhibitionmode"
sleep 0.3
wmctrl -i -c "$wid"
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "wmctrl -c out of exhibition mode: status $E2E_STATUS"

echo "kiosk test passed"
