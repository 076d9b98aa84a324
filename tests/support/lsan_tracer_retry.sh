#!/usr/bin/env bash
# Runs a sanitized test binary. LeakSanitizer's own tracer sometimes crashes at exit on a loaded
# machine after the tests have passed, which says nothing about a leak; such a run goes once more,
# so that the leak check still gets made. Any other failure stands as it is.
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [[ $status -ne 0 && $output == *"LeakSanitizer has encountered a fatal error"* && $output != *"[  FAILED  ]"* ]]; then
    echo "LeakSanitizer's tracer crashed after the tests passed; running them once more."
    exec "$@"
fi
exit $status
