#!/bin/sh
# Starts the program for WebKitWebDriver and writes its exit code where the test reads it.
# With VEXAN_E2E_LAUNCHER set the program runs under that launcher (the simulated player's
# vexan_sim_usb), given VEXAN_E2E_LAUNCHER_ARGS (split at blanks) before the program.
if [ -n "$VEXAN_E2E_LAUNCHER" ]; then
  # shellcheck disable=SC2086
  "$VEXAN_E2E_LAUNCHER" $VEXAN_E2E_LAUNCHER_ARGS -- "$VEXAN_E2E_PROGRAM" "$@"
else
  "$VEXAN_E2E_PROGRAM" "$@"
fi
code=$?
echo "$code" > "$VEXAN_E2E_EXIT_FILE"
exit "$code"
