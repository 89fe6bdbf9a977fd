#!/usr/bin/env bash
# The packed show end to end, beside the normal build's show: both run on
# the same screen through the setup dialog (Demo), on a real-time sound
# server, each with show_probe.so preloaded, and must hand GL the same
# texture images, present the same first title frames (the title advances
# per frame, so frame k of one is frame k of the other) and give the sound
# device the same first second of music; Escape ends each with 0.
#   SELVATRIX           the packed show
#   SELVATRIX_REFERENCE the normal build's show
#   SELVATRIX_PROBE     show_probe.so
source "${SELVATRIX_SOURCE_DIR:?}/tests/e2e/lib.sh"
: "${SELVATRIX_REFERENCE:?path of the normal build\'s show}" "${SELVATRIX_PROBE:?path of show_probe.so}"

pulse_pid=""
stop_pulse() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
  pulse_pid=""
}
trap 'stop_pulse; cleanup' EXIT
mkdir -p "$scratch/pulse/home" "$scratch/pulse/run"
HOME="$scratch/pulse/home" XDG_RUNTIME_DIR="$scratch/pulse/run" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$scratch/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=null rate=44100" -L module-always-sink >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER="unix:$scratch/pulse/native"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { cat "$scratch/pulse.log" >&2; fail "PulseAudio did not start"; }

start_xvfb 640x480
frames=24

# probe_show NAME SHOW: runs SHOW under the probe until it has noted its
# frames and its second of sound, ends it with Escape, and leaves the notes
# in $scratch/NAME.log.
probe_show() {
  local name=$1 log="$scratch/$1.log" window noted
  # Only the show gets the probe; exec keeps the process the tests wait for.
  printf '#!/bin/sh\nexec env SDL_AUDIODRIVER=pulseaudio SELVATRIX_PROBE_LOG="%s" SELVATRIX_PROBE_FRAMES=%s LD_PRELOAD="%s" "%s"\n' \
    "$log" "$frames" "$SELVATRIX_PROBE" "$2" >"$scratch/$name.sh"
  chmod +x "$scratch/$name.sh"
  SELVATRIX="$scratch/$name.sh" launch_show
  window=$(wait_window "$pid") || fail "$name: no window appeared"
  for _ in $(seq 300); do
    noted=$(grep -c '^frame ' "$log" 2>/dev/null) || true
    [ "${noted:-0}" -ge "$frames" ] && grep -q '^audio ' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  send_escape "$window"
  wait_exit "$pid" 20
  [ "$code" = 0 ] || { cat "$scratch/show.log" >&2; fail "$name: exit code $code after Escape, wanted 0"; }
  [ "$(grep -c '^frame ' "$log")" -ge "$frames" ] || fail "$name: fewer than $frames title frames presented"
  grep -q '^audio ' "$log" || fail "$name: no second of sound reached the device"
}

probe_show reference "$SELVATRIX_REFERENCE"
probe_show packed "$SELVATRIX"

same() {   # same WHAT PATTERN: the lines matching PATTERN agree between the two runs
  diff <(grep "$2" "$scratch/reference.log") <(grep "$2" "$scratch/packed.log") >"$scratch/diff" ||
    { head -n 20 "$scratch/diff" >&2; fail "the packed show's $1 differ from the normal build's"; }
}
images=$(grep -c '^image ' "$scratch/reference.log")
[ "$images" -gt 25 ] || fail "the normal build's show gave GL only $images images"
same "texture images" '^image '
same "first $frames title frames" '^frame '
same "first second of sound" '^audio '
echo "ok: packed and normal show agree on $images texture images, $frames title frames and the first second of sound; Escape ended both with 0"
