#!/usr/bin/env bash
# The real program where no sound device can be opened (ALSA with a device that does not exist,
# as on a machine without a sound card): it starts quietly, with exactly one line of output,
# saying that sound is off, and runs on.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1024x768
export SDL_AUDIODRIVER=alsa AUDIODEV=quorlen-no-such-device
e2e_launch "$bin"
sleep 0.5
e2e_word "music"
sleep 0.5
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"

output=$(cat "$E2E_STDOUT" "$E2E_STDERR" | grep -v '^[[:space:]]*$' || true)
lines=$(printf '%s' "$output" | grep -c '' || true)
[ "$lines" = 1 ] || e2e_fail "$lines lines of output, expected the one about sound"
grep -q "Sound is off: " <<<"$output" || e2e_fail "the one line does not say that sound is off"
echo "sound off test passed"
