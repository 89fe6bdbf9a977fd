#!/usr/bin/env bash
# The Windows stage of test.sh, after the Linux build (whose content compiler
# and tool it uses):
#   1. cross-build selvatrix.exe, the tests and selvatrix-tool.exe with
#      mingw-w64, while a fresh wine prefix boots;
#   2. the unit tests under wine (ctest runs them through scripts/wine-run.sh);
#   3. selvatrix.exe end to end on its own Xvfb with a private PulseAudio:
#      dialog, Demo, frames, Escape; Die; a silent run without a sound server;
#   4. the two builds' outputs compared through their tools: the text-free
#      textures, the samples and the whole mixed song byte for byte, the
#      lettered textures and the credits pages against their own goldens.
#   windows-stage.sh [LINUX_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=${1:-build}
build=build-windows
linux_tool=$root/$linux/tools/selvatrix-tool
[ -x "$linux_tool" ] || { echo "no Linux tool in $linux: build it first" >&2; exit 1; }
started=$(date +%s)
step() { echo "--- $* ($(( $(date +%s) - started )) s)"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d /tmp/selvatrix-windows-XXXXXX)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid="" pulse_pid="" prefix_pid=""
cleanup() {
  [ -n "$prefix_pid" ] && wait "$prefix_pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1 || true
  for p in $pulse_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---- a screen, a sound server and a prefix, while the build runs -----------
unset WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  n=$(cat "$scratch/display" 2>/dev/null || true)
  [ -n "$n" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  n=""; sleep 0.1
done
[ -n "$n" ] || { cat "$scratch/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$n"
scripts/wine-prefix.sh "$WINEPREFIX" >"$scratch/prefix.log" 2>&1 &
prefix_pid=$!

mkdir -p "$scratch/pulse/home" "$scratch/pulse/run"
HOME="$scratch/pulse/home" XDG_RUNTIME_DIR="$scratch/pulse/run" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$scratch/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=null rate=44100" -L module-always-sink </dev/null >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
pulse_server="unix:$scratch/pulse/native"

step "cross-build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DSELVATRIX_CONTENTC="$root/$linux/tools/contentc/selvatrix-contentc" -DSELVATRIX_WERROR=ON >/dev/null
cmake --build "$build"
show=$root/$build/app/selvatrix.exe
tool=$root/$build/tools/selvatrix-tool.exe
# One file: nothing but the system's own DLLs beside it.
dlls=$(x86_64-w64-mingw32-objdump -p "$show" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
[ "$dlls" = "gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll " ] ||
  fail "selvatrix.exe needs DLLs beyond the system's: $dlls"

step "wine prefix"
wait "$prefix_pid" || { cat "$scratch/prefix.log" >&2; fail "the wine prefix could not be made"; }
prefix_pid=""
PULSE_SERVER=$pulse_server pactl info >/dev/null 2>&1 || { cat "$scratch/pulse.log" >&2; fail "PulseAudio did not start"; }

step "unit tests under wine"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# A Windows program in the foreground (a function: not for $! of a background job).
win() { "$root/scripts/wine-run.sh" "$@"; }

# ---- the tools' outputs, in the background while the show runs --------------
identity() {
  local out=$scratch/identity lin win_ same=0 lettered=0 name differing mae pae
  mkdir -p "$out"
  "$linux_tool" textures --raw -o "$out/linux" >/dev/null
  win "$tool" textures --raw -o 'Z:'"${out//\//\\}"'\windows' >/dev/null
  for lin in "$out"/linux/*.raw; do
    name=$(basename "$lin" .raw); win_=$out/windows/$name.raw
    [ -f "$win_" ] || { echo "no Windows texture $name"; return 1; }
    if cmp -s "$lin" "$win_"; then same=$(( same + 1 )); continue; fi
    lettered=$(( lettered + 1 ))
    # Pixels (of 65536) that differ at all, and the mean and largest
    # difference of a channel, 0..255.
    differing=$(compare -metric AE -alpha off -size 256x256 -depth 8 "bgra:$lin" "bgra:$win_" null: 2>&1 || true)
    mae=$(compare -metric MAE -alpha off -size 256x256 -depth 8 "bgra:$lin" "bgra:$win_" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
    pae=$(compare -metric PAE -alpha off -size 256x256 -depth 8 "bgra:$lin" "bgra:$win_" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
    awk -v n="$name" -v d="$differing" -v m="$mae" -v p="$pae" \
      'BEGIN { printf "  text differs: %-8s %5d pixels, mean %.2f, largest %d\n", n, d, m * 255, p * 255 }'
  done
  [ "$same" = 15 ] && [ "$lettered" = 10 ] || { echo "textures: $same identical, $lettered differ; wanted 15 and the 10 lettered"; return 1; }
  echo "textures: the 15 without text identical"

  local n=0 compared=0 message
  for n in $(seq 0 255); do
    if ! message=$("$linux_tool" sample "$n" -o "$out/sample$n.linux.raw" 2>&1); then
      case $message in *"has no sample"*) continue ;; esac
      break   # past the last instrument
    fi
    win "$tool" sample "$n" -o 'Z:'"${out//\//\\}"'\sample'"$n"'.windows.raw' 2>/dev/null ||
      { echo "Windows sample $n failed"; return 1; }
    cmp -s "$out/sample$n.linux.raw" "$out/sample$n.windows.raw" || { echo "sample $n differs"; return 1; }
    compared=$(( compared + 1 ))
  done
  [ "$compared" -ge 8 ] || { echo "only $compared samples compared"; return 1; }
  echo "samples: all $compared identical"

  "$linux_tool" song -o "$out/song.linux.wav" --clock "$out/clock.linux.csv" >/dev/null
  win "$tool" song -o 'Z:'"${out//\//\\}"'\song.windows.wav' --clock 'Z:'"${out//\//\\}"'\clock.windows.csv' >/dev/null
  cmp -s "$out/song.linux.wav" "$out/song.windows.wav" || { echo "the mixed songs differ"; return 1; }
  cmp -s "$out/clock.linux.csv" "$out/clock.windows.csv" || { echo "the songs' clocks differ"; return 1; }
  echo "song: the whole mix ($(stat -c %s "$out/song.linux.wav") bytes of WAV) and its clock identical"

  # Lettering is each platform's own: the credits pages against their own goldens.
  "$linux_tool" credits -o "$out" >/dev/null && mkdir -p "$out/w" &&
    win "$tool" credits -o 'Z:'"${out//\//\\}"'\w' >/dev/null || { echo "credits pages not written"; return 1; }
  local page
  for page in page1 page2; do
    differing=$(compare -metric AE "$out/$page.png" "tests/golden/credits_$page.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "Linux credits $page: $differing pixels differ from its golden"; return 1; }
    differing=$(compare -metric AE "$out/w/$page.png" "tests/golden/windows/credits_$page.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "Windows credits $page: $differing pixels differ from its golden"; return 1; }
    differing=$(compare -metric AE "$out/$page.png" "$out/w/$page.png" null: 2>&1 || true)
    echo "  credits $page: $differing of 524288 pixels differ between GDI and FreeType"
  done

  # The same frames through WGL and EGL, at the clocks the show is looked at.
  local ms
  for ms in 3000 10000; do
    "$linux_tool" frame --ms "$ms" -o "$out/frame$ms.linux.png"
    win "$tool" frame --ms "$ms" -o 'Z:'"${out//\//\\}"'\frame'"$ms"'.windows.png'
    differing=$(compare -metric AE -fuzz 1.6% "$out/frame$ms.linux.png" "$out/frame$ms.windows.png" null: 2>&1 || true)
    [ "$differing" -le 1000 ] || { echo "frame at $ms ms: $differing pixels differ by more than 4"; return 1; }
    echo "frame at $ms ms: $differing of 786432 pixels differ by more than 4 between WGL and EGL"
  done
}
identity >"$scratch/identity.log" 2>&1 &
identity_pid=$!

# ---- the show end to end ----------------------------------------------------
# wait_window PID: the program's first visible window (wine marks its X
# windows with the program's process id).
wait_window() {
  local id=""
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
# wait_focus WINDOW: keys sent before the window has the focus are lost.
wait_focus() {
  for _ in $(seq 200); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}
wait_exit() {   # PID LIMIT: sets `code`, or "timeout" after ending the program
  local start; start=$(date +%s)
  while kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" | cut -c1)" != Z ]; do
    if [ $(( $(date +%s) - start )) -ge "$2" ]; then kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null; code=timeout; return; fi
    sleep 0.1
  done
  code=0; wait "$1" || code=$?
}
screen_max() {   # FILE: the brightest channel value of a screenshot
  import -window root "$1"
  convert "$1" -format '%[fx:int(maxima*255)]' info:
}
# dialog_point WINDOW X Y W H: the screen point in the middle of a control at
# X, Y, W x H dialog units (the dialog's client area is 119 x 62 of them).
dialog_click() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $(( X + (2 * $2 + $4) * WIDTH / (2 * 119) )) $(( Y + (2 * $3 + $5) * HEIGHT / (2 * 62) )) click 1
}

step "the show: dialog, Demo, frames, Escape"
PULSE_SERVER=$pulse_server "$root/scripts/wine-run.sh" "$show" >"$scratch/show.log" 2>&1 &
pid=$!
dialog=$(wait_window "$pid") || fail "the setup dialog did not appear"
[ "$(xdotool getwindowname "$dialog")" = "" ] || fail "a window named '$(xdotool getwindowname "$dialog")' came first, not the dialog"
wait_focus "$dialog" || fail "the dialog never had the focus"
# Demo is the default button and holds the focus: Enter presses it.
xdotool key Return
for _ in $(seq 200); do
  window=$(wait_window "$pid") || fail "the show ended after Demo"
  [ "$window" != "$dialog" ] && [ "$(xdotool getwindowname "$window")" = "Selvatrix / Brevinor" ] && break
  sleep 0.05
done
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1024x768" ] || fail "the show's window is at $X,$Y size ${WIDTH}x$HEIGHT, wanted full screen"
# The music is heard on the sink once the show plays.
for _ in $(seq 300); do
  PULSE_SERVER=$pulse_server pactl list short sink-inputs 2>/dev/null | grep -q . && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended while loading"
  sleep 0.05
done
PULSE_SERVER=$pulse_server pactl list short sink-inputs | grep -q . || fail "the show never played to the sound server"
playing=$(date +%s%N)
for at in 3 10; do
  while [ $(( ($(date +%s%N) - playing) / 1000000 )) -lt $(( at * 1000 )) ]; do sleep 0.05; done
  brightest=$(screen_max "$scratch/shot$at.png")
  [ "$brightest" -gt 0 ] || fail "the screen is black $at s into the music"
  echo "screen $at s into the music: brightest channel $brightest"
done
# What the sink plays is the music, not silence.
PULSE_SERVER=$pulse_server timeout 2 parec -d null.monitor --rate=44100 --channels=2 --format=s16le \
  >"$scratch/heard.raw" 2>/dev/null || true
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$scratch/heard.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
[ -n "$peak" ] || fail "nothing recorded from the sink"
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' || fail "the sink heard silence (peak $peak)"
echo "heard on the sink: peak $peak"
wait_focus "$window" || fail "the show's window never had the focus"
xdotool key Escape
wait_exit "$pid" 30
[ "$code" = 0 ] || fail "exit code $code after Escape, wanted 0"
echo "ok: dialog, Demo, full-screen frames, music heard, Escape ended with 0"

step "the show: Die"
"$root/scripts/wine-run.sh" "$show" >"$scratch/die.log" 2>&1 &
pid=$!
dialog=$(wait_window "$pid") || fail "the setup dialog did not appear"
wait_focus "$dialog" || fail "the dialog never had the focus"
dialog_click "$dialog" 80 45 34 13
wait_exit "$pid" 30
[ "$code" = 255 ] || fail "Die gave exit code $code, wanted 255 (-1)"
echo "ok: Die ended with -1"

step "the show without a sound server, to its end"
# A test build of the show that ends at song clock 12000 ms instead of
# 112000; every other line is the show's. Nothing listens at the address.
PULSE_SERVER="unix:$scratch/no-server" "$root/scripts/wine-run.sh" "$root/$build/app/selvatrix-short-end.exe" >"$scratch/silent.log" 2>&1 &
pid=$!
dialog=$(wait_window "$pid") || fail "the setup dialog did not appear"
wait_focus "$dialog" || fail "the dialog never had the focus"
xdotool key Return
begun=$(date +%s)
wait_exit "$pid" 90
elapsed=$(( $(date +%s) - begun ))
[ "$code" = 0 ] || fail "exit code $code, wanted 0"
[ "$elapsed" -ge 12 ] || fail "the silent show ended after $elapsed s, before 12.6 s of its clock could pass"
echo "ok: the null output's clock ran the show to its end in $elapsed s, exit code 0"

step "the tools' outputs, Linux against Windows"
identity_code=0
wait "$identity_pid" || identity_code=$?
cat "$scratch/identity.log"
[ "$identity_code" = 0 ] || fail "the builds' outputs differ"

step "windows stage passed"
