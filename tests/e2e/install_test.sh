#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program with its catalogue and data/ in
# PREFIX/lib/quorlen, PREFIX/bin/quorlen, and a valid desktop entry whose icon is there. The
# program started as the desktop entry says, from another folder, finds its catalogue through
# the link, shows a typed word, and ends with status 0 on Escape.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
build=$(dirname "$bin")

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
lib=$prefix/lib/quorlen
for f in quorlen manifest data/fonts/default/default.fnt data/fonts/default/default_0.png \
  data/music/grabthem.ogg data/sounds/beep1.ogg; do
  [ -f "$lib/$f" ] || e2e_fail "$lib/$f was not installed"
done
[ -x "$prefix/bin/quorlen" ] || e2e_fail "no $prefix/bin/quorlen to start"

entry=$prefix/share/applications/quorlen.desktop
[ -f "$entry" ] || e2e_fail "no desktop entry"
desktop-file-validate "$entry" || e2e_fail "the desktop entry is not valid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$exec_line" = "$prefix/bin/quorlen" ] || e2e_fail "the desktop entry starts \"$exec_line\""
[ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 256x256" ] ||
  e2e_fail "the desktop entry's icon \"$icon\" is not a 256x256 PNG"

e2e_start_display 1280x720
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_launch "$exec_line"
sleep 0.5
e2e_screenshot "$E2E_SHOTS/install_before.png"
e2e_word "circle"
sleep 0.6
e2e_screenshot "$E2E_SHOTS/install_circle.png"
n=$(compare -metric AE "$E2E_SHOTS/install_before.png" "$E2E_SHOTS/install_circle.png" null: 2>&1 |
  cut -d' ' -f1 || true)
awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' || e2e_fail "\"circle\" did not change the picture ($n pixels)"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"
if grep -q "catalogue" "$E2E_STDOUT"; then e2e_fail "the installed program did not read its catalogue"; fi
echo "install test passed"
