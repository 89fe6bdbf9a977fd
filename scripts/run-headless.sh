#!/usr/bin/env bash
# Runs the show on a virtual screen when there is no display: the setup
# dialog is answered with its default ("Demo": full screen at 1024 x 768)
# whenever it appears, however late, and the show plays to its end. Nothing
# is visible; it proves the build runs.
#
# The show lasts about two minutes. One that has not ended after
# SELVATRIX_HEADLESS_LIMIT seconds (default 300, generous for a loaded
# machine) is stopped, and this script ends with a message and exit code 124.
set -euo pipefail
show=${1:?usage: run-headless.sh SHOW}
limit=${SELVATRIX_HEADLESS_LIMIT:-300}

"$show" &
pid=$!
started=$SECONDS

running() { kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" != Z ]; }

# The dialog's window: it belongs to a child process of the show (or to the
# show itself when no child could be made). Empty while there is none.
dialog_window() {
  local p id
  for p in $(pgrep -P "$pid" 2>/dev/null || true) "$pid"; do
    id=$(xdotool search --onlyvisible --pid "$p" 2>/dev/null | head -n 1 || true)
    # The show's own window is not the dialog.
    if [ -n "$id" ] && [ "$(xdotool getwindowname "$id" 2>/dev/null || true)" != "Selvatrix / Brevinor" ]; then
      echo "$id"
      return
    fi
  done
}

answered=""
last_press=-10
while running; do
  if [ -z "$answered" ]; then
    dialog=$(dialog_window)
    if [ -n "$dialog" ] && [ $(( SECONDS - last_press )) -ge 2 ]; then
      # Demo is the default button and holds the focus: Return presses it.
      # Tried again while the dialog stays, for a key that came too early.
      timeout 10 xdotool windowfocus --sync "$dialog" key Return 2>/dev/null || true
      last_press=$SECONDS
    elif [ -z "$dialog" ] && [ "$last_press" -ge 0 ]; then
      answered=1
    fi
  fi
  if [ $(( SECONDS - started )) -ge "$limit" ]; then
    echo "run-headless: the show has not ended after $limit s (it lasts about two minutes); stopping it." >&2
    # SDL turns SIGTERM into a quit event, which a stuck show never reads.
    kill "$pid" 2>/dev/null || true
    sleep 2
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit 124
  fi
  sleep 0.2
done
code=0
wait "$pid" || code=$?
echo "The show ended with exit code $code."
exit "$code"
