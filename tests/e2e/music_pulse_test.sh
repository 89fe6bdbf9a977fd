#!/usr/bin/env bash
# The whole show with its music on a real-time sound server: a private
# PulseAudio whose null sink keeps real time. The show must be heard on the
# sink and end by itself with exit code 0 about 118 s after the music starts.
source "$(dirname "$0")/lib.sh"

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

# A small screen: the whole show is drawn for two minutes, so keep frames cheap.
start_xvfb 320x240
SDL_AUDIODRIVER=pulseaudio launch_show
window=$(wait_window "$pid") || fail "no window appeared"
started=$(date +%s)

# The show plays into the sink: record a few seconds of its monitor.
for _ in $(seq 300); do
  pactl list short sink-inputs 2>/dev/null | grep -q . && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
pactl list short sink-inputs | grep -q . || fail "the show never connected to the sound server"
sleep 4
timeout 3 parec -d null.monitor --rate=44100 --channels=2 --format=s16le >"$scratch/heard.raw" 2>/dev/null || true
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$scratch/heard.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
[ -n "$peak" ] || fail "nothing recorded from the sink"
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' || fail "the sink heard silence (peak $peak)"

wait_exit "$pid" 400
elapsed=$(( $(date +%s) - started ))
[ "$code" = 0 ] || fail "exit code $code, wanted 0"
[ "$elapsed" -ge 115 ] && [ "$elapsed" -le 200 ] || fail "the show ended after $elapsed s, wanted about 118 s of music"
echo "ok: heard on the sink (peak $peak), ended by itself with 0 after $elapsed s"
