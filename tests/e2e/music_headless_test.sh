#!/usr/bin/env bash
# The whole show where no sound device opens at all (no sound server, no
# card): the null output's clock drives the timeline, and the show ends by
# itself with exit code 0 about 118 s after the music starts, not frozen.
source "$(dirname "$0")/lib.sh"
# A small screen: the whole show is drawn for two minutes, so keep frames cheap.
start_xvfb 320x240

# A server address where nothing listens, and no driver named: SDL finds
# no device to open.
unset SDL_AUDIODRIVER
export PULSE_SERVER="unix:$scratch/no-server"
launch_show
window=$(wait_window "$pid") || fail "no window appeared"
started=$(date +%s)
sleep 30
kill -0 "$pid" 2>/dev/null || fail "the show ended early"
wait_exit "$pid" 400
elapsed=$(( $(date +%s) - started ))
[ "$code" = 0 ] || fail "exit code $code, wanted 0"
[ "$elapsed" -ge 115 ] && [ "$elapsed" -le 200 ] || fail "the show ended after $elapsed s, wanted about 118 s of music"
one_line "$scratch/show.log" "selvatrix: no sound device: playing silently" "the show's messages"
echo "ok: silent null output, ended by itself with 0 after $elapsed s, said so once"
