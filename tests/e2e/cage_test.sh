#!/usr/bin/env bash
# The real program under cage, a Wayland kiosk compositor, on its headless output with the pixman
# renderer, so that no graphics device is needed (nor used: the program sees no render node).
# - Natively on Wayland: SDL gives its software renderer there only when it may put the window
#   surface into a texture; the program starts and runs until SIGTERM ends it with
#   status 0, and says nothing about the display on standard error.
# - Through Xwayland: a typed word changes the picture, and Escape ends it with status 0.
# The headless output has no input device, so nothing can be typed into a native Wayland window;
# xdotool types into Xwayland's. cage refuses to run as root: as root, it runs as "nobody".

# Inside cage (as its one client): drives the program and writes what it saw into the folder.
#   cage_test.sh --inside MODE FOLDER PROGRAM
if [ "${1:-}" = --inside ]; then
  mode=$2 out=$3 program=$4
  cd /
  if [ "$mode" = wayland ]; then
    env -u DISPLAY SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy "$program" \
      >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    sleep 4
    kill -0 "$pid" 2>/dev/null && echo running >"$out/state"
    kill -TERM "$pid" 2>/dev/null
  else
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program" \
      >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    wid=
    for _ in $(seq 100); do
      wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1 || true)
      [ -n "$wid" ] && break
      sleep 0.1
    done
    if [ -n "$wid" ]; then
      echo "$wid" >"$out/window"
      sleep 1
      xdotool windowfocus --sync "$wid"
      import -window "$wid" "$out/before.png"
      xdotool type --delay 60 circle
      # Held for a step to see it pressed.
      xdotool keydown Return && sleep 0.15 && xdotool keyup Return
      sleep 1
      import -window "$wid" "$out/after.png"
      xdotool keydown Escape && sleep 0.15 && xdotool keyup Escape
    fi
  fi
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  status=0
  if kill -0 "$pid" 2>/dev/null; then
    status=timeout
    kill -KILL "$pid"
  fi
  wait "$pid" || status=$?
  echo "$status" >"$out/status"
  exit 0
fi

source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
for tool in cage Xwayland xdotool import; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup --test)"
done

# Everything the compositor's user reads or writes, open to it.
shared=$(mktemp -d "${TMPDIR:-/tmp}/quorlen-cage.XXXXXX")
trap 'rm -rf "$shared"; e2e_cleanup' EXIT
chmod 755 "$shared"
cp -r "$(e2e_copy_program "$bin" program)" "$shared/program"
cp "$0" "$shared/inside.sh"
chmod -R a+rX "$shared"
as_user=()
owner=$(id -u)
if [ "$owner" = 0 ]; then
  owner=$(id -u nobody)
  as_user=(setpriv --reuid="$owner" --regid="$(id -g nobody)" --clear-groups --)
fi

# in_cage MODE: runs cage on a headless output with the inside part as its client; the results
# are in $shared/MODE.
in_cage() {
  local mode=$1 runtime=$shared/runtime-$1 out=$shared/$1
  mkdir -p "$runtime" "$out"
  chown "$owner" "$runtime" "$out"
  chmod 700 "$runtime"
  local status=0
  timeout 60 "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$out" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    cage -- bash "$shared/inside.sh" --inside "$mode" "$out" "$shared/program/quorlen" \
    >"$out/cage.log" 2>&1 || status=$?
  [ "$status" != 124 ] || e2e_fail "$mode: cage still ran after 60 s"
  E2E_STDOUT=$out/stdout E2E_STDERR=$out/stderr
  [ -f "$out/status" ] || e2e_fail "$mode: cage did not run the program: $(tail -n 5 "$out/cage.log")"
  e2e_check_crash "$mode"
}

in_cage wayland
[ -f "$shared/wayland/state" ] || e2e_fail "wayland: the program ended by itself"
status=$(cat "$shared/wayland/status")
[ "$status" = 0 ] || e2e_fail "wayland: status $status after SIGTERM, expected 0"
if grep -qiE "cannot|error" "$E2E_STDERR"; then e2e_fail "wayland: an error on standard error"; fi
e2e_log "wayland: ran, status 0 on SIGTERM"

in_cage xwayland
[ -f "$shared/xwayland/window" ] || e2e_fail "xwayland: no window showed"
[ -f "$shared/xwayland/after.png" ] || e2e_fail "xwayland: no picture after typing"
n=$(compare -metric AE "$shared/xwayland/before.png" "$shared/xwayland/after.png" null: 2>&1 |
  cut -d' ' -f1 || true)
awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' ||
  e2e_fail "xwayland: \"circle\" did not change the picture ($n pixels)"
status=$(cat "$shared/xwayland/status")
[ "$status" = 0 ] || e2e_fail "xwayland: status $status after Escape, expected 0"
e2e_log "xwayland: \"circle\" changed $n pixels, status 0 on Escape"
echo "cage test passed"
