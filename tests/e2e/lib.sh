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

# start_xvfb WxH [DEPTH [XVFB ARGUMENTS...]]: starts a private Xvfb (24 bits
# deep unless told) on a display it picks itself (race-free with other tests
# starting theirs) and exports DISPLAY.
start_xvfb() {
  local size=$1 depth=${2:-24} n=""
  shift; [ $# -gt 0 ] && shift
  # Everything the scripts start belongs on this screen, not on a desktop's Wayland display.
  unset WAYLAND_DISPLAY
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp "$@" 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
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

# stop_xvfb: ends the Xvfb this script started.
stop_xvfb() {
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
}

# one_line FILE TEXT WHAT: FILE holds exactly one line, and it starts with TEXT.
one_line() {
  local file=$1 text=$2 what=$3
  [ "$(wc -l <"$file")" = 1 ] && [ "$(head -c ${#text} "$file")" = "$text" ] ||
    fail "$what: wanted the one line '$text...', got: $(cat "$file")"
}

screen_size() { xdotool getdisplaygeometry | tr ' ' 'x'; }

# Brightest channel value on the screen (0 means all black).
screen_max() {
  import -window root "$scratch/screen.png"
  convert "$scratch/screen.png" -format '%[fx:int(maxima*255)]' info:
}

# wait_window PID: waits until the program shows a window; prints its id.
# windows_of PID: the visible windows of a program and of its child processes
# (the setup dialog runs in a child of the show).
windows_of() {
  local p
  for p in "$1" $(pgrep -P "$1" 2>/dev/null || true); do
    xdotool search --onlyvisible --pid "$p" 2>/dev/null || true
  done
}

wait_window() {
  local pid=$1 id=""
  for _ in $(seq 400); do
    id=$(windows_of "$pid" | head -n 1)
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
      # SDL turns SIGTERM into a quit event, which a stuck show never reads.
      kill "$pid"; sleep 1; kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true; code=timeout; return
    fi
    sleep 0.1
  done
  code=0
  wait "$pid" || code=$?
}

# send_escape WINDOW: Escape to a show window. Only the key-down is sent: the
# show ends on it and may destroy its window before a key-up could arrive.
send_escape() { xdotool keydown --window "$1" Escape; }

# ---- the setup dialog ------------------------------------------------------
# No window manager runs under these Xvfb screens: windowactivate fails, and
# GTK ignores keys sent to a window (key --window), so keys go through
# windowfocus --sync and a plain key; buttons are clicked with the pointer.

# wait_dialog PID: waits until the show's setup dialog is visible; prints its
# id. Before Demo is pressed the dialog is the show's only visible window; a
# window with the show's title instead means the show started without one.
wait_dialog() {
  local id
  id=$(wait_window "$1") || return 1
  if [ "$(xdotool getwindowname "$id")" = "Selvatrix / Brevinor" ]; then
    echo "the show started without its setup dialog" >&2
    return 1
  fi
  echo "$id"
}

# wait_gone PID WINDOW: waits until the program's window is no longer visible.
wait_gone() {
  local pid=$1 window=$2
  for _ in $(seq 200); do
    windows_of "$pid" | grep -qx "$window" || return 0
    sleep 0.05
  done
  return 1
}

# visible_windows PID: how many windows of the program are visible.
visible_windows() { windows_of "$1" | wc -l; }

# dialog_click WINDOW X Y W H: clicks the middle of the dialog's control at
# X, Y, W x H dialog units (the dialog is 119 x 62 of them).
dialog_click() {
  local window=$1 x=$2 y=$3 w=$4 h=$5 WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $(( X + (2 * x + w) * WIDTH / (2 * 119) )) $(( Y + (2 * y + h) * HEIGHT / (2 * 62) )) click 1
}
press_demo() { dialog_click "$1" 3 45 34 13; }
press_die() { dialog_click "$1" 80 45 34 13; }
toggle_windowed() { dialog_click "$1" 34 33 49 10; }
dialog_key() { xdotool windowfocus --sync "$1" key "$2"; }

# choose_size WINDOW WxH: picks "  WxH" in the resolution list of the show
# `pid`. The list's
# order and first selection come from `selvatrix-tool modes` (the same list
# the dialog shows); the list is opened with the pointer, walked with the
# arrow keys from the selected entry, and the entry taken with Return.
choose_size() {
  local window=$1 size=$2 index=0 want=-1 first=0 text bits mark steps key
  while IFS=$'\t' read -r text bits mark; do
    [ "$want" -lt 0 ] && [ "$text" = "  $size" ] && want=$index
    [ "$mark" = preselected ] && first=$index
    index=$(( index + 1 ))
  done < <("${SELVATRIX_TOOL:?path of selvatrix-tool}" modes)
  [ "$want" -ge 0 ] || fail "the screen offers no ${size} mode: $("$SELVATRIX_TOOL" modes | tr '\t\n' ' ,')"
  steps=$(( want - first )); key=Down
  [ "$steps" -lt 0 ] && { steps=$(( -steps )); key=Up; }
  dialog_click "$window" 48 17 66 12
  # The open list is a window of its own: wait for it, and for it to go.
  for _ in $(seq 100); do [ "$(visible_windows "$pid")" -gt 1 ] && break; sleep 0.05; done
  [ "$(visible_windows "$pid")" -gt 1 ] || fail "the resolution list did not open"
  for _ in $(seq "$steps"); do xdotool key "$key"; done
  xdotool key Return
  for _ in $(seq 100); do [ "$(visible_windows "$pid")" -eq 1 ] && return 0; sleep 0.05; done
  fail "the resolution list did not close"
}

# launch_show [--windowed] [--size WxH]: starts the show in the background,
# sets `pid`, makes the choice in its setup dialog and presses "Demo". Without
# arguments the dialog's first choice stands (on a screen that offers
# 1024 x 768, full screen at that size). Returns once the dialog has closed.
launch_show() {
  local windowed="" size="" dialog
  while [ $# -gt 0 ]; do
    case $1 in
      --windowed) windowed=1; shift ;;
      --size) size=${2:?--size wants WxH}; shift 2 ;;
      *) fail "launch_show: unknown argument $1" ;;
    esac
  done
  "$SELVATRIX" >"$scratch/show.log" 2>&1 &
  pid=$!
  dialog=$(wait_dialog "$pid") || fail "the setup dialog did not appear"
  if [ -n "$size" ]; then choose_size "$dialog" "$size"; fi
  if [ -n "$windowed" ]; then toggle_windowed "$dialog"; fi
  press_demo "$dialog"
  wait_gone "$pid" "$dialog" || fail "the setup dialog stayed after Demo"
}
