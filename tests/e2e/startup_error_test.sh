#!/usr/bin/env bash
# With no display to open the window on, the program writes the error on standard error (the
# "Error" box cannot show) and ends with status -1 (255).
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$bin" >"$E2E_STDOUT" 2>"$E2E_STDERR" ||
  status=$?
[ "$status" = 255 ] || e2e_fail "status $status, expected 255"
grep -q "display" "$E2E_STDERR" || e2e_fail "no error text on standard error"
echo "startup error test passed"
