#!/usr/bin/env bash
# The built program on a screen of the given size, with its own X server, session bus and an empty
# home: its window must lie wholly inside the screen, be of the given size if one is given, and
# end the program with exit code 0 when closed.
#   program_window_fits_screen.sh SCREEN_WIDTHxHEIGHT PROGRAM CLOSE_WINDOW_TOOL [WINDOW_WIDTHxHEIGHT]
set -euo pipefail

# A session bus as on a desktop: see program_as_a_user.sh.
if [ "${1:-}" != --inside ]; then
  exec dbus-run-session -- "$(dirname "$0")/../../scripts/own-x-server" "$1" "$0" --inside "$@"
fi
screen_size=$2
program=$3
close_window=$4
expected_size=${5:-}
screen_width=${screen_size%x*}
screen_height=${screen_size#*x}

failure_context="on a ${screen_size} screen"
# shellcheck source=tests/startup/program_under_x.sh
. "$(dirname "$0")/program_under_x.sh"

start_program "$program"

# The geometry is read once the window has been drawn and no longer changes, so a late resize
# counts too.
picture() { import -silent -window "$window" "$1"; }
drawn() {
  picture "$home/before.png" && [ "$(identify -format %k "$home/before.png")" -gt 1 ] &&
    picture "$home/again.png" && [ "$(compare -metric AE "$home/before.png" "$home/again.png" null: 2>&1 || true)" = 0 ]
}
wait_until drawn || fail "the window was never drawn"

eval "$(xdotool getwindowgeometry --shell "$window")"
geometry="${WIDTH}x${HEIGHT}+${X}+${Y}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
  [ $((Y + HEIGHT)) -le "$screen_height" ] || fail "the window ($geometry) does not lie inside the screen"
[ -z "$expected_size" ] || [ "${WIDTH}x${HEIGHT}" = "$expected_size" ] ||
  fail "the window ($geometry) is not $expected_size"

close_and_expect_clean_exit "$close_window"
echo "The window (${geometry}) lay inside the ${screen_size} screen and the program ended with exit code 0."
