#!/usr/bin/env bash
# Runs the show on a virtual screen when there is no display: the setup
# dialog is answered with its default ("Demo": full screen at 1024 x 768) and
# the show plays to its end. Nothing is visible; it proves the build runs.
set -euo pipefail
show=$1
"$show" &
pid=$!
dialog=""
for _ in $(seq 200); do
  # The dialog belongs to a child process of the show.
  for p in $(pgrep -P "$pid" 2>/dev/null || true); do
    dialog=$(xdotool search --onlyvisible --pid "$p" 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
# Demo is the default button and holds the focus: Return presses it.
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" key Return
code=0
wait "$pid" || code=$?
echo "The show ended with exit code $code."
exit "$code"
