#!/usr/bin/env bash
# Through the setup dialog's first choice, the show opens full screen on a
# screen of its size, runs its loop, paints, ends on Escape with exit code 0,
# and leaves the screen as it found it. On a screen that offers its size only
# at 16 bits per pixel, full screen falls back to that and the show still runs.
source "$(dirname "$0")/lib.sh"

# full_screen_paints_and_escapes WHAT: the show `pid` has a 1024 x 768 window
# at the origin, is still running and painting one second on, and Escape ends
# it with 0.
full_screen_paints_and_escapes() {
  local what=$1 window WINDOW X Y WIDTH HEIGHT SCREEN
  window=$(wait_window "$pid") || fail "$what: no window appeared"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1024x768" ] || fail "$what: window at $X,$Y size ${WIDTH}x$HEIGHT, wanted 1024x768 at 0,0"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$what: the show ended by itself"
  # Loading draws its bar, the title its glows: either way the screen is not black.
  brightest=$(screen_max)
  [ "$brightest" -gt 0 ] || fail "$what: the screen is black one second into the show"
  send_escape "$window"
  wait_exit "$pid" 20
  [ "$code" = 0 ] || fail "$what: exit code $code after Escape, wanted 0"
}

start_xvfb 1024x768
before=$(screen_size)
launch_show
full_screen_paints_and_escapes "24-bit screen"
[ "$(screen_size)" = "$before" ] || fail "screen is $(screen_size) after the show, was $before"
echo "ok: full-screen window, painted (brightest $brightest), Escape ended with 0"

# The dialog lists only modes of 32 bits and more, so here the default has to
# stand: GTK gets no display and the show opens without a dialog.
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
start_xvfb 1024x768 16
GDK_BACKEND=wayland WAYLAND_DISPLAY=selvatrix-none-$$ "$SELVATRIX" >"$scratch/show16.log" 2>&1 &
pid=$!
full_screen_paints_and_escapes "16-bit screen"
echo "ok: full screen at 16 bits per pixel, painted (brightest $brightest), Escape ended with 0"
