#!/usr/bin/env bash
# The real program started with its standard streams in a bad state, on a machine without sound
# (SDL_AUDIODRIVER=bogus), so that it writes its one line saying that sound is off:
# - with descriptors 0, 1 and 2 closed, as a launcher or a daemon wrapper may start it (the line
#   must not go into whatever file took descriptor 1, the X connection say);
# - with standard output and error a pipe whose reader has gone, as in `quorlen | true` (the
#   line is dropped, and SIGPIPE does not end the program with status 141).
# Each time the picture answers a word, and Escape ends it with status 0; with the descriptors
# closed, SIGTERM too.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1024x768
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=bogus

# shot NAME: a screenshot; prints its path.
shot() {
  local file=$E2E_SHOTS/streams_$1.png
  e2e_screenshot "$file"
  echo "$file"
}

# answers NAME WORD: types the word and waits (10 s at most) for the picture to change in more
# than a few pixels.
answers() {
  local before after n
  before=$(shot "$1_before")
  e2e_word "$2"
  for _ in $(seq 100); do
    after=$(shot "$1_after")
    n=$(compare -metric AE "$before" "$after" null: 2>&1 | cut -d' ' -f1 || true)
    awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' && return 0
    e2e_alive "$E2E_APP_PID" || e2e_fail "$1: the program ended after \"$2\""
    sleep 0.1
  done
  e2e_fail "$1: the picture did not answer \"$2\" ($n pixels changed)"
}

# started NAME: waits for the window of the program started as E2E_APP_PID and focuses it; a
# program that ended first fails with its status.
started() {
  if ! E2E_WID=$(e2e_wait_window); then
    e2e_wait_exit 1
    e2e_fail "$1: no window (status $E2E_STATUS)"
  fi
  e2e_focus "$E2E_WID"
}

# ends NAME [SIGNAL]: Escape, or the signal, ends the program with status 0 within 10 s.
ends() {
  if [ -n "${2:-}" ]; then kill "-$2" "$E2E_APP_PID"; else e2e_key Escape; fi
  e2e_wait_exit 10
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$1: ${2:-Escape} ended it with status $E2E_STATUS"
}

# Descriptors 0, 1 and 2 closed; once ended by Escape, once by SIGTERM.
for how in "" TERM; do
  "$bin" <&- >&- 2>&- &
  E2E_APP_PID=$!
  started "closed${how:+ $how}"
  answers "closed$how" circle
  ends "closed${how:+ $how}" "$how"
done

# Standard output and error a pipe with no reader: the shell opens a FIFO for reading and
# writing (which does not wait for a writer), opens its writing end, and closes the first, so
# that the pipe has no reader left before the program starts.
fifo=$E2E_TMP/fifo
mkfifo "$fifo"
exec {reader}<>"$fifo"
exec {writer}>"$fifo"
exec {reader}<&-
"$bin" >&"$writer" 2>&"$writer" {writer}>&- &
E2E_APP_PID=$!
exec {writer}>&-
started pipe
answers pipe circle
ends pipe

echo "standard streams test passed"
