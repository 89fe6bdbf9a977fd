#!/usr/bin/env bash
# ctest's launcher for the cross-built test programs: scripts/wine-run.sh,
# started again when wine itself could not start the program. Now and then
# (about one start in a thousand, more under load) wine finds the fixed
# address of its shared user data taken and ends before the program runs;
# every other failure is the test's own and is reported as it came.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
  status=0
  WINEDEBUG=${WINEDEBUG:--all},err+virtual "$(dirname "$0")/wine-run.sh" "$@" 2>"$errors" || status=$?
  grep -q "failed to map the shared user data" "$errors" || break
done
cat "$errors" >&2
exit "$status"
