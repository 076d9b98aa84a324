#!/usr/bin/env bash
# The built program on a projector's 1024 x 768 screen with a simulated microphone behind the
# stand-in serial library, driven as a technician drives it: the Microphones tab, "Scan", the found
# row's "Connect" and the console's key chord. Then a command typed into the console's field and
# sent with its "Send" button must reach the microphone, whose answer the program logs: both lie
# in view without scrolling. Closing the window must end the program with exit code 0.
#   program_mic_console.sh PROGRAM CLOSE_WINDOW_TOOL MIC_SIMULATOR
set -euo pipefail

# A session bus as on a desktop: see program_as_a_user.sh.
if [ "${1:-}" != --inside ]; then
  exec dbus-run-session -- "$(dirname "$0")/../../scripts/own-x-server" 1024x768 "$0" --inside "$@"
fi
program=$2
close_window=$3
simulator=$4

failure_context="with a simulated microphone on a 1024x768 screen"
# shellcheck source=tests/startup/program_under_x.sh
. "$(dirname "$0")/program_under_x.sh"

# The simulator ends with the script, before the clearing up that program_under_x.sh arranged.
eval "set -- $(trap -p EXIT)"
earlier_exit=${3:-:}
simulator_pid=
trap '[ -z "$simulator_pid" ] || kill "$simulator_pid" 2>/dev/null || true; eval "$earlier_exit"' EXIT

port=ttyUSB0
"$simulator" --socket "$home/mic.sock" --port-name "$port" --whole-chunks >"$home/simulator.out" 2>"$home/simulator.err" &
simulator_pid=$!
# Once it listens, it prints the two variables that point the program at it.
variables() { grep -E '^(LIBSERIALPORT_PATH|KS_SERIAL_PORTS)=' "$home/simulator.out"; }
simulator_ready() { [ "$(variables | wc -l)" = 2 ]; }
wait_until simulator_ready || fail "the simulated microphone did not start: $(cat "$home/simulator.err")"
while IFS= read -r variable; do export "${variable?}"; done < <(variables)

logged() { grep -qF -- "$1" "$home/errors.log"; }
picture() { import -silent -window "$window" "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Drawn, and no longer changing.
settled() {
  picture "$home/before.png" && [ "$(identify -format %k "$home/before.png")" -gt 1 ] &&
    picture "$home/again.png" && [ "$(differing_pixels "$home/before.png" "$home/again.png")" = 0 ]
}
redrawn() { settled && [ "$(differing_pixels "$home/shown.png" "$home/again.png")" != 0 ]; }
# Clicks where the window draws a part at 1024 x 768 (from its top left corner), or presses keys,
# and waits until the window has drawn what that changed.
click_at() {
  picture "$home/shown.png"
  xdotool mousemove --window "$window" "$1" "$2" click 1
  wait_until redrawn || fail "nothing changed after a click on $3"
}
press() {
  picture "$home/shown.png"
  xdotool key "$1"
  wait_until redrawn || fail "nothing changed after $1"
}

start_program "$program"
wait_until settled || fail "the window was never drawn"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" = 1024x768 ] || fail "the window is ${WIDTH}x${HEIGHT}, not the whole 1024x768 screen"

click_at 768 40 "the Microphones tab"
click_at 52 490 "Scan"
wait_until logged "Mic scan complete!" || fail "the scan did not end"
logged "Found mic on $port!" || fail "the scan did not find the microphone on $port"
wait_until settled || fail "the found microphone was never drawn"

click_at 833 190 "the found row's Connect, after its port name"
wait_until logged "Mic on port $port connected" || fail "the found row's Connect did not connect"
wait_until logged "Received response: Handset idle" || fail "the connected panel did not ask the microphone"
wait_until settled || fail "the connected panel was never drawn"

press ctrl+alt+super+k
click_at 820 637 "the console's command field"
xdotool type --delay 20 console-check
xdotool mousemove --window "$window" 975 637 click 1 # "Send"
wait_until logged "Received response: !! Unknown command: console-check !!" ||
  fail "the command typed into the console's field and sent with Send did not reach the microphone"

close_and_expect_clean_exit "$close_window"
echo "At 1024x768 the console's field and Send lay in view, the command reached the microphone and the program ended with exit code 0."
