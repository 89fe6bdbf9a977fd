#!/usr/bin/env bash
# selvatrix-tool video writes a film with a video and an audio stream of the
# length asked for, showing the title, and reports its progress; it refuses
# bad arguments with 2; it says in one line why it cannot write a film and
# leaves nothing behind; Ctrl-C leaves a playable film of what was done.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_TOOL:?path of selvatrix-tool}"
# The music's scratch file goes here, to be seen gone afterwards.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
no_scratch_left() { [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: scratch files left: $(ls -A "$TMPDIR")"; }

"$SELVATRIX_TOOL" video --size 160x120 --fps 25 --seconds 2 -o "$scratch/show.mp4" 2>"$scratch/progress.log" ||
  fail "video failed: $(cat "$scratch/progress.log")"
streams=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "$scratch/show.mp4" | sort | tr '\n' ' ')
[ "$streams" = "audio video,160,120 " ] || fail "streams are '$streams', wanted audio and 160x120 video"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$scratch/show.mp4")
[ "$frames" = 50 ] || fail "$frames video frames, wanted 50 (2 s at 25 fps)"
ffmpeg -v error -y -ss 1.5 -i "$scratch/show.mp4" -frames:v 1 "$scratch/title.png"
brightest=$(convert "$scratch/title.png" -format '%[fx:int(maxima*255)]' info:)
[ "$brightest" -ge 200 ] || fail "the title's glow is missing at 1.5 s (brightest $brightest)"
# Not a terminal: a plain line at every tenth.
[ "$(grep -c '^selvatrix-tool video: [0-9]*0% ([0-9]* of 50 frames, ' "$scratch/progress.log")" = 10 ] ||
  fail "wanted ten progress lines: $(cat "$scratch/progress.log")"
grep -q '^selvatrix-tool video: 100% (50 of 50 frames' "$scratch/progress.log" || fail "no 100% line"
no_scratch_left "a finished film"
# On a terminal: one bar redrawn in place.
script -qec "$SELVATRIX_TOOL video --size 64x48 --fps 10 --seconds 2 -o $scratch/bar.mp4" /dev/null >"$scratch/bar.log" ||
  fail "video on a terminal failed: $(cat "$scratch/bar.log")"
grep -q $'\rvideo: \\[#*\\.*\\] [0-9]*/20 frames, ' "$scratch/bar.log" || fail "no progress bar: $(cat -v "$scratch/bar.log")"
grep -q '%' "$scratch/bar.log" && fail "a terminal got the plain lines too: $(cat -v "$scratch/bar.log")"
echo "ok: film with video and audio, progress lines and bar"

for bad in "--size 161x120" "--fps 0" "--seconds x" "extra"; do
  code=0
  # shellcheck disable=SC2086
  "$SELVATRIX_TOOL" video -o "$scratch/bad.mp4" $bad >/dev/null 2>&1 || code=$?
  [ "$code" = 2 ] || fail "video $bad gave exit code $code, wanted 2"
done
# A name ffmpeg would read as an option or a protocol is still just a file name.
(cd "$scratch" && "$SELVATRIX_TOOL" video --size 64x48 --fps 5 --seconds 1 -o "-y.mp4" 2>/dev/null) || fail "video -o -y.mp4 failed"
[ -s "$scratch/-y.mp4" ] || fail "no file named -y.mp4"
echo "ok: bad arguments refused"

# A directory that does not exist: said at once, before any work, in one line.
code=0
"$SELVATRIX_TOOL" video -o "$scratch/missing/v.mp4" >"$scratch/missing.log" 2>&1 || code=$?
[ "$code" = 1 ] || fail "video to a missing directory gave $code, wanted 1"
one_line "$scratch/missing.log" "selvatrix-tool video: cannot write $scratch/missing/v.mp4: No such file or directory" \
  "video to a missing directory"
no_scratch_left "a missing directory"
# The encoder refuses the film (no format for the name): its reason in one line, no film, no temporary.
mkdir "$scratch/out"
code=0
"$SELVATRIX_TOOL" video --size 64x48 --fps 10 --seconds 1 -o "$scratch/out/v.nosuchformat" >/dev/null 2>"$scratch/encoder.log" || code=$?
[ "$code" = 1 ] || fail "an encoder failure gave $code, wanted 1"
[ "$(grep -c 'selvatrix-tool video: the encoder failed: .*v.nosuchformat' "$scratch/encoder.log")" = 1 ] ||
  fail "no encoder line: $(cat "$scratch/encoder.log")"
grep -q partial "$scratch/encoder.log" && fail "the message names the temporary: $(cat "$scratch/encoder.log")"
[ -z "$(ls -A "$scratch/out")" ] || fail "an encoder failure left $(ls -A "$scratch/out")"
no_scratch_left "an encoder failure"
echo "ok: missing directory and encoder failure said in one line, nothing left"

# Ctrl-C in the middle of the whole show: the film of what was done is playable.
"$SELVATRIX_TOOL" video --size 64x48 --fps 10 -o "$scratch/cut.mp4" 2>"$scratch/cut.log" &
tool_pid=$!
for _ in $(seq 600); do grep -q ' 30% ' "$scratch/cut.log" && break; sleep 0.05; done
grep -q ' 30% ' "$scratch/cut.log" || fail "the film did not get to 30%: $(cat "$scratch/cut.log")"
kill -INT "$tool_pid"
wait_exit "$tool_pid" 60
[ "$code" = 130 ] || fail "an interrupted film gave $code, wanted 130: $(cat "$scratch/cut.log")"
grep -q "selvatrix-tool video: interrupted: $scratch/cut.mp4 holds the first" "$scratch/cut.log" ||
  fail "no closing line: $(cat "$scratch/cut.log")"
seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$scratch/cut.mp4")
ffmpeg -v error -i "$scratch/cut.mp4" -f null - || fail "the interrupted film does not decode"
awk -v s="$seconds" 'BEGIN { exit !(s >= 30 && s < 110) }' || fail "the interrupted film lasts $seconds s"
[ "$(ls -A "$scratch" | grep -c partial)" = 0 ] || fail "a temporary film is left"
no_scratch_left "an interrupted film"
echo "ok: Ctrl-C left a playable film of $seconds s"
