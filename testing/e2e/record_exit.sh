#!/bin/sh
# Starts the program for WebKitWebDriver and writes its exit code where the test reads it.
"$VEXAN_E2E_PROGRAM" "$@"
code=$?
echo "$code" > "$VEXAN_E2E_EXIT_FILE"
exit "$code"
