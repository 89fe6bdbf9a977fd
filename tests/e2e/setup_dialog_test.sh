#!/usr/bin/env bash
# The setup dialog of the real show: every way out of it. "Die", Escape, the
# window manager's close, a dialog destroyed from outside and its client
# killed end the show with -1 before any show window maps; "Demo" with
# "Windowed" opens a window of the chosen size at the origin, and no GTK
# window is left behind. Without a display for GTK the defaults stand.
#
# No window manager runs here, so its close is played by e2e_wm_close, which
# sends the dialog the WM_DELETE_WINDOW message a window manager sends;
# `xdotool windowclose` destroys the dialog's X window from outside.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_WM_CLOSE:?path of e2e_wm_close}"
start_xvfb 1024x768

# watch_maps: records every window mapped on the screen from now on.
watch_maps() {
  xev -root -event substructure -event property >"$scratch/xev.log" 2>&1 &
  xev_pid=$!
  # By the clock, not a count of tries: on two busy cores xev can take seconds.
  local start
  start=$(date +%s)
  while [ $(( $(date +%s) - start )) -lt 30 ]; do
    xprop -root -f _SELVATRIX_PING 8s -set _SELVATRIX_PING 1
    grep -q _SELVATRIX_PING "$scratch/xev.log" && return 0
    kill -0 "$xev_pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$scratch/xev.log" >&2
  fail "xev did not start listening"
}
# mapped_windows: the windows mapped since watch_maps, in hex, one a line.
mapped_windows() {
  kill "$xev_pid"; wait "$xev_pid" 2>/dev/null || true
  # xev prints a map over two lines, "MapNotify event, ..., window ROOT," then
  # "event ROOT, window ID, ...": the last window named is the one mapped.
  awk '/^MapNotify/ { getline rest; $0 = $0 " " rest; for (i = 1; i < NF; ++i) if ($i == "window") id = $(i + 1); print id }' \
    "$scratch/xev.log" | tr -d ',' | sort -u
}

# cancel_with WHAT ACTION: opens the dialog, ends it with ACTION (a command
# given the dialog's id), and wants -1 with nothing but the dialog ever mapped.
cancel_with() {
  local what=$1 action=$2 dialog
  watch_maps
  "$SELVATRIX" >"$scratch/show.log" 2>&1 &
  pid=$!
  dialog=$(wait_dialog "$pid") || fail "$what: the setup dialog did not appear"
  "$action" "$dialog"
  wait_exit "$pid" 20
  [ "$code" = 255 ] || fail "$what: exit code $code, wanted 255 (-1)"
  local maps
  maps=$(mapped_windows)
  [ "$maps" = "$(printf '0x%x' "$dialog")" ] || fail "$what: windows mapped: $(echo $maps), wanted only the dialog's"
  echo "ok: $what ends with -1, no show window"
}

# The dialog as it first shows: small, centred, above others, closable by a window manager.
launch_and_inspect() {
  "$SELVATRIX" >"$scratch/show.log" 2>&1 &
  pid=$!
  local dialog WINDOW X Y WIDTH HEIGHT SCREEN
  dialog=$(wait_dialog "$pid") || fail "the setup dialog did not appear"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  [ "$WIDTH" -lt 400 ] && [ "$HEIGHT" -lt 300 ] || fail "dialog is ${WIDTH}x$HEIGHT, not small"
  [ "$X,$Y" = "$(( (1024 - WIDTH) / 2 )),$(( (768 - HEIGHT) / 2 ))" ] || fail "dialog at $X,$Y is not centred"
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "dialog is not kept above"
  xprop -id "$dialog" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "dialog takes no WM_DELETE_WINDOW"
  press_die "$dialog"
  wait_exit "$pid" 20
  echo "ok: dialog ${WIDTH}x$HEIGHT centred at $X,$Y"
}
launch_and_inspect

escape() { dialog_key "$1" Escape; }
wm_close() { "$SELVATRIX_WM_CLOSE" "$1"; }
destroy() { xdotool windowclose "$1"; }
# As a window manager's kill of a window that does not answer: the dialog's
# X connection is closed under it, and its process dies.
kill_client() { xdotool windowkill "$1"; }
cancel_with "Die" press_die
cancel_with "Escape" escape
cancel_with "window manager close" wm_close
cancel_with "dialog destroyed from outside" destroy
cancel_with "dialog's client killed" kill_client

# Return presses "Demo", the default button, which has the focus first.
"$SELVATRIX" >"$scratch/show.log" 2>&1 &
pid=$!
dialog=$(wait_dialog "$pid") || fail "the setup dialog did not appear"
dialog_key "$dialog" Return
wait_gone "$pid" "$dialog" || fail "Return did not close the dialog"
window=$(wait_window "$pid") || fail "no show window after Return"
send_escape "$window"
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "exit code $code after Return and Escape, wanted 0"
echo "ok: Return presses Demo"

# Demo with Windowed at a size other than the default: a window of exactly
# that client area at the origin, not full screen, and every window that
# carries the show's process id is the show's own (GTK's are gone with its
# display connection).
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
start_xvfb 800x600
launch_show --windowed --size 800x600
window=$(wait_window "$pid") || fail "no show window after Demo"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,800x600" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT, wanted 800x600 at 0,0"
# Without a window manager both kinds of window sit at the origin; SDL gives
# only a windowed one fixed-size hints (a full-screen one gets none).
fixed_size() { xprop -id "$1" WM_NORMAL_HINTS | grep -q "program specified maximum size: $2 by $3"; }
fixed_size "$window" 800 600 || fail "Windowed was chosen but the window is full screen"
[ "$(xdotool getwindowname "$window")" = "Selvatrix / Brevinor" ] || fail "the window is not the show's"
others=$(xdotool search --pid "$pid" | grep -vx "$window" || true)
[ -z "$others" ] || fail "windows left beside the show's: $(echo $others)"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the show ended by itself"
send_escape "$window"
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "exit code $code after Escape in the windowed show, wanted 0"
echo "ok: Windowed and Demo at 800x600: window at the origin, nothing of the dialog left"

# GTK cannot open its display (its backend pointed at a Wayland display that
# does not exist): no dialog, and the defaults stand, full screen at 1024 x 768.
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
start_xvfb 1024x768
GDK_BACKEND=wayland WAYLAND_DISPLAY=selvatrix-none-$$ "$SELVATRIX" >"$scratch/show.log" 2>&1 &
pid=$!
window=$(wait_window "$pid") || fail "no show window without a dialog"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1024x768" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT, wanted the default 1024x768"
fixed_size "$window" 1024 768 && fail "the default is full screen, the window is windowed"
send_escape "$window"
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "exit code $code after Escape, wanted 0"
echo "ok: without a dialog the show starts full screen at 1024x768"
