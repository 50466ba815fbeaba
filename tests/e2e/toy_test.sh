#!/usr/bin/env bash
# The whole toy under Xvfb with openbox, driven by typed words: "circle", "many", "spin",
# "disco" and "mirror" each change the picture; "mirror" makes it symmetric top to bottom;
# "exhibitionmode" keeps Escape from ending it; "exhibitionmode" again, then "quit", ends it with
# status 0. Set E2E_SHOTS to a folder to keep the screenshots (toy_*.png).
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1280x720
e2e_launch "$bin"
sleep 0.5

# word WORD: types the word and Enter, then lets the toy run a little.
word() {
  e2e_word "$1"
  sleep 0.6
  e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended after \"$1\""
}

# shot NAME: a screenshot; prints its path.
shot() {
  local file=$E2E_SHOTS/toy_$1.png
  e2e_screenshot "$file"
  echo "$file"
}

# differing A B: the number of pixels that differ between two screenshots.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# changed A B WHAT: fails unless the two screenshots differ in more than a few pixels.
changed() {
  local n
  n=$(differing "$1" "$2")
  awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' || e2e_fail "$3: the picture did not change ($n pixels)"
}

before=$(shot start)
word circle
circle=$(shot circle)
changed "$before" "$circle" "circle"

word many
many=$(shot many)
changed "$circle" "$many" "many"

word spin
spin1=$(shot spin1)
sleep 0.5
spin2=$(shot spin2)
changed "$spin1" "$spin2" "spin (the picture keeps turning)"

word stop
word disco
disco1=$(shot disco1)
sleep 0.3
disco2=$(shot disco2)
changed "$disco1" "$disco2" "disco (a new tint every step)"

word disco
word mirror
mirror=$(shot mirror)
changed "$disco2" "$mirror" "mirror"
# Top to bottom symmetric, up to the rows that the scaling to the window repeats unevenly.
convert "$mirror" -flip "$E2E_TMP/flipped.png"
read -r sw sh < <(e2e_screen_size)
n=$(compare -metric AE -fuzz 5% "$mirror" "$E2E_TMP/flipped.png" null: 2>&1 | cut -d' ' -f1 || true)
awk -v n="$n" -v all=$((sw * sh)) 'BEGIN { exit !(n + 0 < all * 0.05) }' ||
  e2e_fail "mirror: the picture is not symmetric top to bottom ($n of $((sw * sh)) pixels differ)"

# A picture for the README: a sky, filled shapes, a greeting, the score line and fire.
word reset
word sky
word stuff
word fill
word hello
word game
word fire
shot readme >/dev/null

# Exhibition mode: Escape and the quit words do nothing.
word exhibitionmode
e2e_key Escape
sleep 0.6
e2e_alive "$E2E_APP_PID" || e2e_fail "Escape ended the program in exhibition mode"
word quit
e2e_alive "$E2E_APP_PID" || e2e_fail "\"quit\" ended the program in exhibition mode"

# Out of exhibition mode, "quit" ends it with status 0.
word exhibitionmode
e2e_word quit
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "\"quit\" ended with status $E2E_STATUS"

echo "toy test passed"
