#!/usr/bin/env bash
# The real program under Xvfb with openbox: its window covers the screen, the picture is black,
# Alt+Enter keeps full screen, Escape ends it with status 0, closing the window ends it with
# status 0, and started from another working directory it still finds its catalogue.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1366x768
read -r sw sh < <(e2e_screen_size)

# Started from an empty folder elsewhere.
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"

e2e_launch "$bin"
wid=$E2E_WID
sleep 0.5
read -r x y w h < <(e2e_geometry "$wid")
[ "$x $y $w $h" = "0 0 $sw $sh" ] || e2e_fail "window at $x,$y size ${w}x$h, screen ${sw}x$sh"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
  e2e_fail "the window is not full screen"

shot=$E2E_SHOTS/window_start.png
e2e_screenshot "$shot"
mean=$(e2e_mean "$shot")
awk -v m="$mean" 'BEGIN { exit !(m < 0.01) }' || e2e_fail "the picture is not black (mean $mean)"
for corner in "0 0" "$((sw - 1)) 0" "0 $((sh - 1))" "$((sw - 1)) $((sh - 1))"; do
  # shellcheck disable=SC2086
  px=$(e2e_pixel "$shot" $corner)
  case "$px" in srgb\(0,0,0\) | gray\(0\) | black | "#000000") ;; *) e2e_fail "corner $corner is $px" ;; esac
done

# Alt+Enter acts as Enter and leaves the window full screen.
e2e_key alt+Return
sleep 0.5
read -r x y w h < <(e2e_geometry "$wid")
[ "$x $y $w $h" = "0 0 $sw $sh" ] || e2e_fail "Alt+Enter changed the window to $x,$y ${w}x$h"
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
  e2e_fail "Alt+Enter left full screen"

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"
if grep -qi "catalogue" "$E2E_STDOUT" "$E2E_STDERR"; then
  e2e_fail "the catalogue was not found from another working directory"
fi

# Closing the window (openbox closes the focused window on Alt+F4).
e2e_launch "$bin"
wid=$E2E_WID
sleep 0.3
e2e_key alt+F4
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "closing the window ended with status $E2E_STATUS"

echo "window test passed"
