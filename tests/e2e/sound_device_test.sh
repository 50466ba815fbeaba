#!/usr/bin/env bash
# The real program playing through a PulseAudio sound server of its own whose only output, a
# null sink, is removed and added again, as when a monitor with the speakers sleeps and wakes:
# the song is heard on the sink's monitor before, and again after. Then a program started
# while no sound server runs at all, one started while the server has no device, and one started
# while it has a microphone alone: each says that sound is off, and once the server is there
# with its output, its song is heard. Then the output goes away just after a change the program
# hears of only once it has gone, and a microphone changes while there is no output: it plays on
# once the output is back. Last, a sound server that takes connections and never answers (a
# wedged one): the program answers a typed word at once all the same, and Escape ends it.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

for tool in pulseaudio pactl parec python3; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

pulse=$E2E_TMP/pulse
mkdir -m 700 "$pulse"
export PULSE_SERVER=unix:$pulse/native
PULSE_PID=

# pulse_start [bare|mic|both]: the server, reached only through its socket in $pulse, with one
# null sink "out" (made before the socket, so that no client ever finds the server without it),
# with no device at all, with one null source "mic" alone, or with both.
pulse_start() {
  local sink=(--load="module-null-sink sink_name=out")
  [ "${1:-}" = bare ] && sink=()
  [ "${1:-}" = mic ] && sink=(--load="module-null-source source_name=mic")
  [ "${1:-}" = both ] && sink+=(--load="module-null-source source_name=mic")
  # -n: none of the system's modules. Root may run it this way too (it only warns).
  HOME=$pulse XDG_RUNTIME_DIR=$pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-target=stderr "${sink[@]}" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
    >>"$E2E_TMP/pulse.log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_fail "the sound server did not start: $(tail -n 5 "$E2E_TMP/pulse.log")"
}

pulse_stop() {
  [ -n "$PULSE_PID" ] || return 0
  kill "$PULSE_PID" 2>/dev/null || true
  wait "$PULSE_PID" 2>/dev/null || true
  PULSE_PID=
}
trap 'pulse_stop; e2e_cleanup' EXIT

# streams: how many streams play into the server.
streams() { pactl list short sink-inputs 2>/dev/null | grep -c '' || true; }

# wait_streams N TIMEOUT_S: waits until N streams play into the server; fails at once when the
# program has ended.
wait_streams() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(streams)" = "$1" ] && return 0
    [ -z "$E2E_APP_PID" ] || e2e_alive "$E2E_APP_PID" ||
      e2e_fail "the program ended while waiting for $1 streams into the sound server"
    sleep 0.1
  done
  e2e_fail "$(streams) streams into the sound server after $2 s, expected $1"
}

# peak: the loudest sample (0 to 32768) of one second recorded from the sink's monitor.
peak() {
  timeout 1 parec -d out.monitor --raw --format=s16le --rate=44100 --channels=2 \
    >"$E2E_TMP/recorded.raw" 2>/dev/null || true
  od -An -v -td2 "$E2E_TMP/recorded.raw" |
    awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

# expect_sound WHEN: the song can be heard, within a few tries (a recorder of a sink that has
# just been made may take a second to start).
expect_sound() {
  local p=0
  for _ in 1 2 3 4 5; do
    p=$(peak)
    [ "$p" -gt 2000 ] && return 0
  done
  e2e_fail "nothing heard $1 (peak $p)"
}

expect_silence() {
  local p
  p=$(peak)
  [ "$p" = 0 ] || e2e_fail "sound heard $1 (peak $p)"
}

# quit: Escape ends the program with status 0, and it said nothing on standard error.
quit() {
  e2e_key Escape
  e2e_wait_exit 10
  [ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"
  [ ! -s "$E2E_STDERR" ] || e2e_fail "output on standard error"
}

export SDL_AUDIODRIVER=pulseaudio
e2e_start_display 1024x768

# The output goes away and comes back.
pulse_start
e2e_launch "$bin"
wait_streams 1 10
e2e_word "music"
expect_sound "while the song plays"

pactl unload-module module-null-sink
wait_streams 0 5
e2e_word "circle" # a beep, with no device to play it on
sleep 1
e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended when its output went away"

pactl load-module module-null-sink sink_name=out >/dev/null
wait_streams 1 10 # at once when told of the new output, else at the next try
expect_sound "when the output came back"
e2e_word "music" # the song stops
sleep 1 # the word's beep is over
expect_silence "after the song was stopped"
quit
grep -q "Sound is off: the audio device went away" "$E2E_STDOUT" ||
  e2e_fail "the program did not say that sound went off"
grep -q "Sound is on again" "$E2E_STDOUT" || e2e_fail "the program did not say that sound is on"

# No sound server at the start.
pulse_stop
e2e_launch "$bin"
e2e_word "music"
pulse_start
wait_streams 1 10
expect_sound "once a sound server was there"
quit
grep -q "Sound is off: no audio device (" "$E2E_STDOUT" ||
  e2e_fail "the program did not say that sound was off at the start"

# A sound server without any device at the start.
pulse_stop
pulse_start bare
e2e_launch "$bin"
e2e_word "music"
pactl load-module module-null-sink sink_name=out >/dev/null
wait_streams 1 10
expect_sound "once the sound server had an output"
quit
grep -q "Sound is off: no audio device (the sound server has no output)" "$E2E_STDOUT" ||
  e2e_fail "the program did not say that the sound server had no output"

# A sound server with a microphone and no output at the start.
pulse_stop
pulse_start mic
e2e_start_app "$bin"
wid=$(e2e_wait_window)
e2e_focus "$wid"
e2e_type "music"
e2e_key Return
sleep 1
e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended with a microphone alone on the sound server"
pactl load-module module-null-sink sink_name=out >/dev/null
wait_streams 1 10
expect_sound "once the sound server with a microphone had an output"
quit
grep -q "Sound is off: no audio device (the sound server has no output)" "$E2E_STDOUT" ||
  e2e_fail "the program did not say that the sound server with a microphone had no output"

# SDL's driver asks the server for its default devices whenever one of them changes. The output
# changes and goes away while the program is held up (as on a busy machine), so that the answer
# comes once there is no output; then the microphone changes while there is no output. Each time
# the program goes on silently, and takes the output when it is back.
pulse_stop
pulse_start both
e2e_launch "$bin"
wait_streams 1 10
kill -STOP "$E2E_APP_PID"
pactl set-sink-volume out 90%
pactl unload-module module-null-sink
kill -CONT "$E2E_APP_PID"
pactl set-source-volume mic 90%
pactl load-module module-null-sink sink_name=out >/dev/null
wait_streams 1 10
quit
grep -q "Sound is on again" "$E2E_STDOUT" ||
  e2e_fail "the program did not take the output that came back after a change"

# A sound server that takes connections and never answers: a socket that is listened on, whose
# connections are accepted and kept, silent.
pulse_stop
rm -f "$pulse/native"
python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
kept = []
while True:
    kept.append(server.accept()[0])
' "$pulse/native" &
PULSE_PID=$!
for _ in $(seq 100); do
  [ -S "$pulse/native" ] && break
  sleep 0.05
done
[ -S "$pulse/native" ] || e2e_fail "the silent server did not start"
e2e_start_app "$bin"
wid=$(e2e_wait_window)
e2e_focus "$wid"
before=$E2E_SHOTS/silent_server_before.png
e2e_screenshot "$before"
e2e_type "circle"
e2e_key Return
typed=$(date +%s%N)
answered=
while [ -z "$answered" ] && [ $(($(date +%s%N) - typed)) -lt 2000000000 ]; do
  e2e_screenshot "$E2E_SHOTS/silent_server_after.png"
  n=$(compare -metric AE "$before" "$E2E_SHOTS/silent_server_after.png" null: 2>&1 | cut -d' ' -f1 || true)
  awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' && answered=yes
done
[ -n "$answered" ] ||
  e2e_fail "with a silent sound server the picture did not answer \"circle\" within 2 s ($n pixels)"
quit
echo "sound device test passed"
