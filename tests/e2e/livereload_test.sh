#!/usr/bin/env bash
# "-livereload" on the command line makes the running program read its catalogue again when the
# file changes; without it the catalogue is read once. Two copies of the program run side by
# side, one with the argument and one without; a line the reader skips (it has no tabs) is
# added to both catalogues, and only the watching copy reports it on standard output, within
# a few seconds (it looks every 2000 ms). Both copies have read their catalogue once before: each
# catalogue starts with a skipped line of its own, and the test waits until each copy has
# reported it (a copy slow to start, such as one that waits for D-Bus to start a session bus,
# would otherwise read the added line at its first read).
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1280x720

watching=$(e2e_copy_program "$bin" watching)
still=$(e2e_copy_program "$bin" still)
started="livereload-started-$$"
for dir in "$watching" "$still"; do
  echo "$started" >>"$dir/manifest"
done

# The copy without the argument runs in the background under its own id; lib.sh looks after
# the watching one.
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$still/quorlen" >"$E2E_TMP/still.out" 2>"$E2E_TMP/still.err" &
still_pid=$!
stop_still() {
  if kill -0 "$still_pid" 2>/dev/null; then
    kill "$still_pid" 2>/dev/null || true
    wait "$still_pid" 2>/dev/null || true
  fi
}
trap 'stop_still; e2e_cleanup' EXIT

e2e_launch "$watching/quorlen" -livereload

# wait_first_read OUT ERR PID NAME: waits until the copy whose standard output and error are OUT
# and ERR has read its catalogue once.
wait_first_read() {
  local deadline=$((SECONDS + 20))
  until grep -q "Skipping a malformed catalogue line: $started" "$1"; do
    e2e_alive "$3" || e2e_fail "the $4 ended before it read its catalogue: $(cat "$2")"
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the $4 did not read its catalogue within 20 s"
    sleep 0.1
  done
}
wait_first_read "$E2E_STDOUT" "$E2E_STDERR" "$E2E_APP_PID" "watching copy"
wait_first_read "$E2E_TMP/still.out" "$E2E_TMP/still.err" "$still_pid" "copy without -livereload"

probe="livereload-probe-$$"
for dir in "$watching" "$still"; do
  echo "$probe" >>"$dir/manifest"
  touch -d "now + 10 seconds" "$dir/manifest"
done

seen=
deadline=$((SECONDS + 15))
while [ "$SECONDS" -lt "$deadline" ]; do
  if grep -q "Skipping a malformed catalogue line: $probe" "$E2E_STDOUT"; then
    seen=yes
    break
  fi
  e2e_alive "$E2E_APP_PID" || e2e_fail "the watching copy ended"
  sleep 0.1
done
[ -n "$seen" ] || e2e_fail "with -livereload the changed catalogue was not read again within 15 s"
e2e_log "with -livereload: the changed catalogue was read again"

# The copy without the argument has had as long, and one more look's time, to read it.
sleep 2.5
e2e_alive "$still_pid" || e2e_fail "the copy without -livereload ended: $(cat "$E2E_TMP/still.err")"
if grep -q "$probe" "$E2E_TMP/still.out"; then
  e2e_fail "without -livereload the catalogue was read again: $(grep "$probe" "$E2E_TMP/still.out")"
fi
e2e_log "without -livereload: the catalogue was read once"
echo "livereload test passed"
