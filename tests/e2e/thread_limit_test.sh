#!/usr/bin/env bash
# The real program under a low limit on the tasks its user may run (`ulimit -u`, as systemd's
# TasksMax or a container's pids limit would set): threads that cannot start are done without.
# Typing "circle" draws the circle; "many" then draws ten more, of which some are large enough
# to be drawn in bands of rows on several threads: they are drawn with the threads that did
# start (the trace says so once). Escape ends the program with status 0.
#
# Root ignores the limit, so as root the program runs under a user id nobody uses; a plain user
# runs it in a user namespace of its own, where only the program's tasks count (or, where user
# namespaces are not allowed, under a limit a little above the tasks the user runs now).
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

# The program in a folder every user may read.
dir=$(e2e_copy_program "$bin" limited)
chmod -R a+rX "$E2E_TMP"

# limited N CMD...: CMD with at most N tasks of its own.
if [ "$(id -u)" = 0 ]; then
  uid=
  for _ in $(seq 100); do
    u=$((60000 + RANDOM % 5000))
    getent passwd "$u" >/dev/null && continue
    [ -z "$(ps -e -o ruid= | awk -v u="$u" '$1 == u')" ] || continue
    uid=$u
    break
  done
  [ -n "$uid" ] || e2e_fail "no free user id to run the program under"
  limited() {
    local n=$1
    shift
    exec setpriv --reuid="$uid" --regid="$uid" --clear-groups -- \
      bash -c 'ulimit -u "$0" && exec "$@"' "$n" "$@"
  }
elif unshare --user true 2>/dev/null; then
  limited() {
    local n=$1
    shift
    exec unshare --user -- bash -c 'ulimit -u "$0" && exec "$@"' "$n" "$@"
  }
else
  limited() {
    local n=$1 tasks
    shift
    tasks=$(ps -L -o ruid= -e | awk -v u="$(id -u)" '$1 == u' | wc -l)
    exec bash -c 'ulimit -u "$0" && exec "$@"' "$((tasks + n))" "$@"
  }
fi

# differing A B: the number of pixels that differ between two screenshots.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

e2e_start_display 1280x720
cores=$(nproc)

# run N: the program under a limit of N tasks; "circle", "many", then Escape. Sets SAID to the
# number of times the trace said that shapes are drawn with fewer threads.
SAID=
run() {
  local n=$1
  e2e_start_app limited "$n" "$dir/quorlen"
  local wid
  wid=$(e2e_wait_window)
  e2e_focus "$wid"
  sleep 0.5
  e2e_screenshot "$E2E_SHOTS/limit${n}_start.png"
  e2e_type circle
  e2e_key Return
  sleep 1
  e2e_alive "$E2E_APP_PID" || e2e_fail "limit $n: the program ended after \"circle\""
  e2e_type many
  e2e_key Return
  sleep 1
  e2e_alive "$E2E_APP_PID" || e2e_fail "limit $n: the program ended after \"many\""
  e2e_screenshot "$E2E_SHOTS/limit${n}_circles.png"
  e2e_key Escape
  e2e_wait_exit 10
  [ "$E2E_STATUS" = 0 ] || e2e_fail "limit $n: Escape ended with status $E2E_STATUS"
  local changed
  changed=$(differing "$E2E_SHOTS/limit${n}_start.png" "$E2E_SHOTS/limit${n}_circles.png")
  awk -v c="$changed" 'BEGIN { exit !(c + 0 > 2000) }' ||
    e2e_fail "limit $n: no circles were drawn ($changed pixels changed)"
  SAID=$(grep -c "Shapes are drawn with [0-9]* of [0-9]* threads: cannot start another (" \
    "$E2E_STDOUT" || true)
  [ "$SAID" -le 1 ] || e2e_fail "limit $n: the trace said $SAID times that threads are missing"
}

# Three tasks: the program, SDL's timer and its audio thread; no thread to draw with is left.
run 3
if [ "$cores" -ge 3 ] && [ "$SAID" != 1 ]; then
  e2e_fail "limit 3: the trace did not say that shapes are drawn with fewer threads"
fi
# Six: a few of the threads that draw start, not all of them on a machine of more cores.
run 6
echo "thread limit test passed"
