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
  exec dbus-run-session -- "$(dirname "$0")/../../scripts/own-x-server" 1280x800 "$0" --inside "$@"
fi
program=$2
close_window=$3

failure_context=
# shellcheck source=tests/startup/program_under_x.sh
. "$(dirname "$0")/program_under_x.sh"

start_program "$program"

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

close_and_expect_clean_exit "$close_window"
echo "The file dialog was drawn and the program ended with exit code 0."
