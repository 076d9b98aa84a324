# Sourced by the scripts that run the built program as a user does, inside their own X server and
# session bus: an empty home, the program started with its standard error kept, its window found
# by name, and its close awaited.
#   failure_context: what fail() names before the reason.

home=$(mktemp -d)
pid=
# A program left running would hold the test's output open until CTest's time-out.
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime"
unset QT_QPA_PLATFORM

fail() {
  echo "FAILED${failure_context:+ $failure_context}: $*"
  echo "--- the program's standard error:"
  cat "$home/errors.log"
  if [ -n "${KS_X_SERVER_LOG:-}" ]; then
    echo "--- the X server's log:"
    cat "$KS_X_SERVER_LOG"
  fi
  exit 1
}

# Polls a condition ten times a second for at most four minutes: an ASan build starting under a
# busy machine's software renderer takes far longer than the few seconds it takes alone.
wait_until() {
  local deadline=$((SECONDS + 240))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

running() { kill -0 "$pid" 2>/dev/null; }

# Sets window to the id of the program's shown window. A window can go between xdotool finding it
# and reading its attributes, which ends that search with an X error, so the caller asks again.
find_window() {
  window=$(xdotool search --onlyvisible --name '^Kestrin Tidewell$' 2>/dev/null | head -n 1) && [ -n "$window" ]
}

# Starts the program and sets window to its window's id once it shows.
start_program() {
  "$1" 2>"$home/errors.log" &
  pid=$!
  wait_until eval 'find_window || ! running' || fail "no window showed"
  running || fail "the program ended before its window showed"
}

# Closes the window as a window manager would and expects the program to end with exit code 0.
close_and_expect_clean_exit() {
  "$1" "$window"
  wait_until eval '! running' || fail "the program did not end after its window was closed"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the program ended with exit code $status"
}
