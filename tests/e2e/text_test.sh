#!/usr/bin/env bash
# The input line of the real binary: it shows centred with its blinking cursor, and typed text
# appears on it, pixel for pixel as the library draws it (render_input_line renders the same
# line with the library, so no stored picture is compared). Without the font "default" the
# program ends with status 1 and the error text on standard error, and no box. Typed on a German
# layout, dead keys type what the layout composes; on a Turkish one, the dotted capital I and the
# dotless i type I and i. Words typed faster than the steps each take effect, in order.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
builddir=$(dirname "$bin")
render="$builddir/tests/render_input_line"
[ -x "$render" ] || e2e_fail "no $render"

# A 768x432 screen shows the 384x216 logical screen at exactly twice its size.
e2e_start_display 768x432

# render NAME TEXT [cursor]: renders the line with the library into $E2E_SHOTS/NAME.png and
# prints the box "x y w h" (logical pixels) of what it drew.
render() {
  "$render" "$builddir" 384 "$2" "$E2E_SHOTS/$1.png" ${3:-}
}

# matches SHOT EXPECTED BOX: whether the screenshot, brought back to logical pixels, equals the
# library's drawing inside the box (one pixel of margin all round).
matches() {
  local x y w h
  read -r x y w h <<<"$3"
  local geo="$((w + 2))x$((h + 2))+$((x - 1))+$((y - 1))"
  convert "$1" -sample 384x216 -crop "$geo" +repage -colorspace sRGB -type TrueColor \
    "$1.crop.png"
  convert "$2" -crop "$geo" +repage -colorspace sRGB -type TrueColor "$1.expected.png"
  local diff
  diff=$(compare -metric AE "$1.crop.png" "$1.expected.png" null: 2>&1 || true)
  [ "$diff" = 0 ]
}

# wait_match NAME SECONDS BOX EXPECTED...: screenshots until one matches one of the expected
# pictures (the cursor blinks about every 0.8 s).
wait_match() {
  local name=$1 seconds=$2 box=$3 i e
  shift 3
  for i in $(seq $((seconds * 10))); do
    e2e_screenshot "$E2E_SHOTS/$name-$i.png"
    for e in "$@"; do
      if matches "$E2E_SHOTS/$name-$i.png" "$e" "$box"; then return 0; fi
    done
    sleep 0.1
  done
  return 1
}

# wait_corner NAME SECONDS RRGGBB: screenshots until the top left corner of the picture, away
# from the input line, has the colour.
wait_corner() {
  local i
  for i in $(seq $(($2 * 10))); do
    e2e_screenshot "$E2E_SHOTS/$1-$i.png"
    [ "$(convert "$E2E_SHOTS/$1-$i.png" -format '%[hex:p{8,8}]' info:)" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_launch "$bin"

# The empty line: only the cursor, at the centre of the screen.
cursorbox=$(render cursor "" cursor)
read -r cx cy cw ch <<<"$cursorbox"
[ "$cw" -gt 0 ] && [ $((cx + cw / 2)) -ge 190 ] && [ $((cx + cw / 2)) -le 210 ] &&
  [ $((cy + ch / 2)) -ge 100 ] && [ $((cy + ch / 2)) -le 116 ] ||
  e2e_fail "the library's cursor is not near the centre: $cursorbox"
wait_match cursor 5 "$cursorbox" "$E2E_SHOTS/cursor.png" ||
  e2e_fail "the blinking cursor did not show at the centre"

# Typed text shows on the line (the cursor, further right, is outside the compared box).
e2e_type "hello"
hellobox=$(render hello "hello")
[ "$(echo "$hellobox" | cut -d' ' -f3)" -gt 30 ] || e2e_fail "the library drew no text: $hellobox"
wait_match hello 5 "$hellobox" "$E2E_SHOTS/hello.png" ||
  e2e_fail "\"hello\" did not show as the library draws it"

# Enter hands the word over and empties the line: where "hello" was, the empty line (with or
# without its cursor).
e2e_key Return
render empty "" >/dev/null
wait_match empty 3 "$hellobox" "$E2E_SHOTS/empty.png" "$E2E_SHOTS/cursor.png" ||
  e2e_fail "the line was not emptied by Enter"

# A German layout with its dead keys, keys tapped with no hold. A dead key and Space type one
# space (the library types key code 32 as a space, whatever accent comes with it); a dead key
# and a letter that composes nothing type nothing, and take nothing from the keys after them.
setxkbmap de
xdotool key a b dead_circumflex space c d dead_acute space e
deadbox=$(render dead "ab cd e")
wait_match dead 5 "$deadbox" "$E2E_SHOTS/dead.png" ||
  e2e_fail "a dead key and Space did not type one space (\"ab cd e\")"
xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool key a b dead_circumflex x BackSpace c
composedbox=$(render composed "ac")
wait_match composed 5 "$composedbox" "$E2E_SHOTS/composed.png" ||
  e2e_fail "a letter after a dead key took the text of the keys after it (\"ac\")"
xdotool key BackSpace BackSpace

# A Turkish layout: the i key types İ under Caps Lock and the key marked I types ı. The line
# takes them as I and i, so the words match: "WHİTE" turns the background white, "pınk" pink.
setxkbmap tr
xdotool key Caps_Lock
xdotool key w h i t e
xdotool key Caps_Lock
whitebox=$(render white "WHITE")
wait_match white 5 "$whitebox" "$E2E_SHOTS/white.png" ||
  e2e_fail "the i key under Caps Lock on a Turkish layout did not type I (\"WHITE\")"
e2e_key Return
wait_corner white 5 FFFFFF || e2e_fail "\"WHİTE\" did not turn the background white"
xdotool key p idotless n k
e2e_key Return
wait_corner pink 5 E06F8B || e2e_fail "\"pınk\" did not turn the background pink"
setxkbmap us

# Words typed faster than the steps: each Enter ends its word where it is pressed, and every word
# takes effect, one a step, in order. Keys sent with no delay reach the toy between two steps: a
# word typed on after Enter would join the line before it ("whiteb", white), and "lack" would be
# a wrong guess; two Enters in one step would hand over one line ("whiteblack", white).
xdotool type --delay 60 whit
xdotool key --delay 0 e Return b
xdotool type --delay 60 lack
e2e_key Return
wait_corner typeahead 5 000000 ||
  e2e_fail "\"whit\", then e, Return and b at once, then \"lack\" and Return: not black"
e2e_word pink
wait_corner typeahead-pink 5 E06F8B || e2e_fail "\"pink\" did not turn the background pink"
xdotool key --delay 0 w h i t e Return b l a c k Return
wait_corner typeahead-fast 5 000000 ||
  e2e_fail "\"white\", Return, \"black\", Return typed at once did not end black"

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape: status $E2E_STATUS"

# Without the font "default": a copy of the build's folder with the font's files and their
# catalogue lines removed.
copy=$E2E_TMP/nofont
mkdir -p "$copy"
cp "$bin" "$copy/"
cp -r "$builddir/data" "$copy/data"
rm -rf "$copy/data/fonts/default"
grep -v '^data/fonts/default/' "$builddir/manifest" >"$copy/manifest"
e2e_start_app "$copy/$(basename "$bin")"
e2e_wait_exit 20
[ "$E2E_STATUS" = 1 ] || e2e_fail "without the font: status $E2E_STATUS, expected 1"
grep -qF 'ERROR: Cannot set font to "default", no TTF or Bitmap Font found.' "$E2E_STDERR" ||
  e2e_fail "without the font: the error text is not on standard error"
# No window was left standing (an error box would be one).
! xdotool search --name "Error" >/dev/null 2>&1 || e2e_fail "an error box showed"

echo "text test passed"
