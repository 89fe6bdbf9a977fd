#!/usr/bin/env bash
# selvatrix-tool video writes a film with a video and an audio stream of the
# length asked for, showing the title, and refuses bad arguments with 2.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_TOOL:?path of selvatrix-tool}"

"$SELVATRIX_TOOL" video --size 160x120 --fps 25 --seconds 2 -o "$scratch/show.mp4" || fail "video failed"
streams=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "$scratch/show.mp4" | sort | tr '\n' ' ')
[ "$streams" = "audio video,160,120 " ] || fail "streams are '$streams', wanted audio and 160x120 video"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$scratch/show.mp4")
[ "$frames" = 50 ] || fail "$frames video frames, wanted 50 (2 s at 25 fps)"
ffmpeg -v error -y -ss 1.5 -i "$scratch/show.mp4" -frames:v 1 "$scratch/title.png"
brightest=$(convert "$scratch/title.png" -format '%[fx:int(maxima*255)]' info:)
[ "$brightest" -ge 200 ] || fail "the title's glow is missing at 1.5 s (brightest $brightest)"

for bad in "--size 161x120" "--fps 0" "--seconds x" "extra"; do
  code=0
  # shellcheck disable=SC2086
  "$SELVATRIX_TOOL" video -o "$scratch/bad.mp4" $bad >/dev/null 2>&1 || code=$?
  [ "$code" = 2 ] || fail "video $bad gave exit code $code, wanted 2"
done
# A name ffmpeg would read as an option or a protocol is still just a file name.
(cd "$scratch" && "$SELVATRIX_TOOL" video --size 64x48 --fps 5 --seconds 1 -o "-y.mp4") || fail "video -o -y.mp4 failed"
[ -s "$scratch/-y.mp4" ] || fail "no file named -y.mp4"
echo "ok: film with video and audio, bad arguments refused"
