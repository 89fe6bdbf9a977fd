# Shared by the end-to-end scripts: a private Xvfb on a free display, ended
# (only it) when the script exits, and small checks on the screen.
set -euo pipefail

: "${SELVATRIX:?path of the show binary}"
scratch=$(mktemp -d /tmp/selvatrix-e2e-XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_xvfb WxH: starts a private Xvfb on a display it picks itself (race-free
# with other tests starting theirs) and exports DISPLAY.
start_xvfb() {
  local size=$1 n=""
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    n=$(cat "$scratch/display" 2>/dev/null || true)
    if [ -n "$n" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$scratch/xvfb.log" >&2
  fail "Xvfb did not start"
}

screen_size() { xdotool getdisplaygeometry | tr ' ' 'x'; }

# Brightest channel value on the screen (0 means all black).
screen_max() {
  import -window root "$scratch/screen.png"
  convert "$scratch/screen.png" -format '%[fx:int(maxima*255)]' info:
}

# wait_window PID: waits until the program shows a window; prints its id.
wait_window() {
  local pid=$1 id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# wait_exit PID TIMEOUT: waits for the child to end and sets `code` to its
# exit code, or to "timeout" (after ending it). Not for $(...): wait only
# works in the shell that started the child.
wait_exit() {
  local pid=$1 limit=$2 start
  start=$(date +%s)
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$(ps -o stat= -p "$pid" | cut -c1)" = "Z" ]; then break; fi
    if [ $(( $(date +%s) - start )) -ge "$limit" ]; then
      kill "$pid"; wait "$pid" 2>/dev/null || true; code=timeout; return
    fi
    sleep 0.1
  done
  code=0
  wait "$pid" || code=$?
}

# launch_show [ARGS...]: starts the show in the background with the given
# choices and sets `pid`. Choices: --windowed, --size WxH. Until the setup
# dialog exists they are ignored and the show starts full screen at 1024 x 768.
launch_show() {
  "$SELVATRIX" >"$scratch/show.log" 2>&1 &
  pid=$!
}
