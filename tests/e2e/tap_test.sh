#!/usr/bin/env bash
# Keys tapped with no hold, as an on-screen keyboard, a remote or a script sends them: ten
# colour words, each ended by a Return pressed and released at once, each take effect (the
# background changes every time), and a tapped Escape ends the toy with status 0. The same
# again while the steps come late.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1280x720
e2e_launch "$bin"
sleep 0.5

# A corner of the picture, away from the input line and the help.
corner() {
  local file=$E2E_SHOTS/tap_$1.png
  e2e_screenshot "$file"
  e2e_pixel "$file" 8 8
}

# words ROUND WORD...: each word typed and ended by a tapped Return; the corner must change.
words() {
  local round=$1 w prev now
  shift
  prev=$(corner "${round}_start")
  for w in "$@"; do
    e2e_type "$w"
    xdotool key Return
    sleep 0.4
    e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended after \"$w\""
    now=$(corner "${round}_$w")
    [ "$now" != "$prev" ] || e2e_fail "$round: the tapped Return after \"$w\" was lost ($now)"
    prev=$now
  done
}

words idle red green blue yellow purple white black cyan pink orange

# Steps that come late, as under a heavy scene: the program is stopped for 60 ms in every 80,
# so that key-downs and key-ups pile up and reach it together, between two steps.
(
  while kill -STOP "$E2E_APP_PID" 2>/dev/null; do
    sleep 0.06
    kill -CONT "$E2E_APP_PID" 2>/dev/null || break
    sleep 0.02
  done
) &
stutter=$!
words late red green blue yellow purple white black cyan pink orange
kill "$stutter"
wait "$stutter" 2>/dev/null || true
kill -CONT "$E2E_APP_PID"

xdotool key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "a tapped Escape ended with status $E2E_STATUS"
echo "tap test passed"
