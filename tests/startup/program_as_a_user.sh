#!/usr/bin/env bash
# The built program as a user meets it: its own X server and session bus, an empty home, a click
# on "Select Firmware" that must draw the file dialog, then a close of the window that must end the
# program with exit code 0.
#   program_as_a_user.sh PROGRAM CLOSE_WINDOW_TOOL
set -euo pipefail

# A desktop has a session bus. Without one the D-Bus library forks to start a bus of its own, and
# a child forked from a threaded AddressSanitizer process can spin for ever on an allocator lock
# that another thread held at the fork, so the window never shows.
if [ "${1:-}" != --inside ]; then
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$@"
fi
program=$2
close_window=$3

home=$(mktemp -d)
pid=
# A program left running would hold the test's output open until CTest's time-out.
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime"
unset QT_QPA_PLATFORM

fail() {
  echo "FAILED: $*"
  echo "--- the program's standard error:"
  cat "$home/errors.log"
  exit 1
}

# Polls a condition ten times a second for at most three minutes: an ASan build starting under a
# busy machine's software renderer takes far longer than the few seconds it takes alone.
wait_until() {
  for _ in $(seq 1800); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

"$program" 2>"$home/errors.log" &
pid=$!
running() { kill -0 "$pid" 2>/dev/null; }

window=$(timeout 180 xdotool search --sync --onlyvisible --name '^Kestrin Tidewell$' | head -n 1) ||
  fail "no window showed"

# Where Qt's file dialog opens: the middle of the 1280 x 800 window.
dialog_area=640x400+320+200
picture() { import -silent -window root -crop "$dialog_area" +repage "$1"; }
colours() { identify -format %k "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
same() { [ "$(differing_pixels "$1" "$2")" = 0 ]; }

# Drawn, and no longer changing.
drawn() {
  picture "$home/before.png" && [ "$(colours "$home/before.png")" -gt 1 ] &&
    picture "$home/again.png" && same "$home/before.png" "$home/again.png"
}
wait_until drawn || fail "the window was never drawn"

# "Select Firmware" in the Update panel of the top row.
xdotool mousemove --window "$window" 678 147 click 1
# The dialog covers most of the area; a notice or a button's shade changes a few pixels only.
# Ends early when the program does.
dialog_drawn_or_ended() {
  ! running || { picture "$home/after.png" && [ "$(differing_pixels "$home/before.png" "$home/after.png")" -gt 64000 ]; }
}
wait_until dialog_drawn_or_ended || fail "no file dialog was drawn"
running || fail "the program ended when the file dialog opened"

"$close_window" "$window"
wait_until eval '! running' || fail "the program did not end after its window was closed"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with exit code $status"
echo "The file dialog was drawn and the program ended with exit code 0."
