#!/usr/bin/env bash
# The screen changes mode while the real program runs (a TV that wakes in another mode, a laptop
# docked): under Xvfb, xrandr switches the X screen between 1920x1080, 1280x720 and 1024x768.
# The window follows, and the picture is fitted again as at start: the whole 384x216 picture,
# scaled as large as it fits, centred, with black bars where the screen's shape differs, and the
# typed word on the input line where it was in the picture. Once from 1920x1080 to 1280x720,
# 1024x768 and back, and once started at 1280x720 and grown to 1920x1080.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
command -v xrandr >/dev/null || e2e_fail "xrandr is missing (scripts/setup installs it)"

# The X screen's largest size is the one it starts with: it starts at 1920x1080 and the smaller
# modes are added to its one output (Xvfb's output is called "screen").
e2e_start_display 1920x1080
xrandr --query >/dev/null 2>&1 || e2e_fail "the X server has no RANDR extension"
xrandr --newmode 1280x720 74.25 1280 1390 1430 1650 720 725 730 750
xrandr --addmode screen 1280x720
xrandr --newmode 1024x768 65 1024 1048 1184 1344 768 771 777 806
xrandr --addmode screen 1024x768

# set_mode WIDTHxHEIGHT: switches the X screen's mode.
set_mode() {
  xrandr --output screen --mode "$1" || e2e_fail "xrandr cannot switch to $1"
  [ "$(e2e_screen_size)" = "${1%x*} ${1#*x}" ] || e2e_fail "the screen is not $1 after xrandr"
}

# wait_follow WIDTH HEIGHT: waits until the window covers the whole screen of that size.
wait_follow() {
  local x y w h
  for _ in $(seq 100); do
    read -r x y w h < <(e2e_geometry "$wid")
    [ "$x $y $w $h" = "0 0 $1 $2" ] && break
    sleep 0.1
  done
  [ "$x $y $w $h" = "0 0 $1 $2" ] || e2e_fail "the window stays at $x,$y ${w}x$h on a $1x$2 screen"
  e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended when the screen changed mode"
  sleep 0.5  # a frame or two in the new size
}

# box SHOT MASK_OPTIONS...: prints "X Y W H", the box of the pixels the options turn white, or
# nothing when there are none.
box() {
  local shot=$1 geo
  shift
  geo=$(convert "$shot" "$@" -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
  [[ $geo =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  echo "$((BASH_REMATCH[3] - 1)) $((BASH_REMATCH[4] - 1)) ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# check NAME PICTURE_BOX: a screenshot in which the red picture covers exactly PICTURE_BOX
# ("X Y W H"), the screen outside it is black, and the typed word lies where it lay in the
# picture at start (its top-left corner in logical pixels, within one).
word_at=
check() {
  local name=$1 shot=$E2E_SHOTS/screenmode_$1.png px py pw ph
  read -r px py pw ph <<<"$2"
  e2e_screenshot "$shot"
  local red
  red=$(box "$shot" -fuzz 15% -fill white -opaque "rgb(160,32,32)" -fill black +opaque white)
  [ "$red" = "$2" ] || e2e_fail "$name: the picture lies at '$red' (x y w h), not at '$2'"
  # The bars: everything outside the picture is black.
  local bars
  bars=$(convert "$shot" -fill black -draw "rectangle $px,$py $((px + pw - 1)),$((py + ph - 1))" \
    -colorspace gray -format '%[fx:maxima]' info:)
  awk -v m="$bars" 'BEGIN { exit !(m < 0.05) }' || e2e_fail "$name: the bars are not black ($bars)"
  # The word, light grey on red: its box's top-left corner in the picture's logical pixels.
  local tx ty
  read -r tx ty _ < <(box "$shot" -colorspace gray -threshold 60%) ||
    e2e_fail "$name: the typed word is not on the screen"
  local at
  at=$(awk -v tx="$tx" -v ty="$ty" -v px="$px" -v py="$py" -v pw="$pw" \
    'BEGIN { k = pw / 384; printf "%.2f %.2f", (tx - px) / k, (ty - py) / k }')
  if [ -z "$word_at" ]; then
    word_at=$at
  else
    awk -v a="$at" -v b="$word_at" 'BEGIN { split(a, p); split(b, q);
      exit !((p[1] - q[1])^2 < 1.01 && (p[2] - q[2])^2 < 1.01) }' ||
      e2e_fail "$name: the typed word is at $at in the picture, at start it was at $word_at"
  fi
  e2e_log "$name: picture $2, word at $at (logical pixels)"
}

# start WIDTH HEIGHT: starts the program on a screen of that size, makes the picture red and types
# a word on the input line without sending it.
start() {
  e2e_start_app "$bin"
  wid=$(e2e_wait_window)
  e2e_focus "$wid"
  wait_follow "$1" "$2"
  e2e_type red
  e2e_key Return
  sleep 0.3
  e2e_type word
  sleep 0.5
}

start 1920 1080
check start1920 "0 0 1920 1080"
set_mode 1280x720
wait_follow 1280 720
check to1280 "0 0 1280 720"
# 4:3: the 16:9 picture between bars above and below (scale 8/3: 576 rows, 96 above).
set_mode 1024x768
wait_follow 1024 768
check to1024 "0 96 1024 576"
set_mode 1920x1080
wait_follow 1920 1080
check back1920 "0 0 1920 1080"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"

# Started at 1280x720, grown to 1920x1080.
set_mode 1280x720
word_at=
start 1280 720
check start1280 "0 0 1280 720"
set_mode 1920x1080
wait_follow 1920 1080
check grown1920 "0 0 1920 1080"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"

echo "screen mode test passed"
