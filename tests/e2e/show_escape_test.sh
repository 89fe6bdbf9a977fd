#!/usr/bin/env bash
# Through the setup dialog's first choice, the show opens full screen on a
# screen of its size, runs its loop, paints, ends on Escape with exit code 0,
# and leaves the screen as it found it.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024x768
before=$(screen_size)

launch_show
window=$(wait_window "$pid") || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1024x768" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT, wanted 1024x768 at 0,0"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the show ended by itself"
# Loading draws its bar, the title its glows: either way the screen is not black.
brightest=$(screen_max)
[ "$brightest" -gt 0 ] || fail "the screen is black one second into the show"
send_escape "$window"
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "exit code $code after Escape, wanted 0"
[ "$(screen_size)" = "$before" ] || fail "screen is $(screen_size) after the show, was $before"
echo "ok: full-screen window, painted (brightest $brightest), Escape ended with 0"

# A screen that offers 1024 x 768 only at 16 bits per pixel: full screen falls
# back to it and the show still runs. Its dialog would list no mode of 32 bits,
# so the default stands (GTK gets no display) and the show opens without one.
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
start_xvfb 1024x768 16
GDK_BACKEND=wayland WAYLAND_DISPLAY=selvatrix-none-$$ "$SELVATRIX" >"$scratch/show16.log" 2>&1 &
pid=$!
window=$(wait_window "$pid") || fail "no window on a 16-bit screen"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1024x768" ] || fail "16-bit screen: window at $X,$Y size ${WIDTH}x$HEIGHT"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the show ended by itself on a 16-bit screen"
brightest=$(screen_max)
[ "$brightest" -gt 0 ] || fail "the 16-bit screen is black one second into the show"
send_escape "$window"
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "exit code $code after Escape on a 16-bit screen, wanted 0"
echo "ok: full screen at 16 bits per pixel, painted (brightest $brightest), Escape ended with 0"
