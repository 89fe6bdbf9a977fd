#!/usr/bin/env bash
# selvatrix-tool frame --ms T shows what the film (`video`, 60 fps) shows
# when its clock reaches T: on the title, which advances per drawn frame, and
# in the landscape's hold from 73000, where the camera stays where the last
# frame before it left it.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_TOOL:?path of selvatrix-tool}"
size=128x96

"$SELVATRIX_TOOL" song -o "$scratch/song.raw" --seconds 80 --clock "$scratch/clock.csv" >/dev/null ||
  fail "song --clock failed"
# The clock film frame N is drawn at: that of the block heard at N / 60 s;
# one "N clock" line per film frame.
awk -F, '{ clock[$1] = $2; blocks = $1 + 1 }
  END { for (n = 0; int(n / 60 * 44100 / 884) < blocks; n++) print n, clock[int(n / 60 * 44100 / 884)] }' \
  "$scratch/clock.csv" >"$scratch/film.txt"
clock_of() { awk -v n="$1" '$1 == n { print $2; exit }' "$scratch/film.txt"; }
# The first film frame whose clock reaches T.
frame_reaching() { awk -v t="$1" '$2 >= t { print $1; exit }' "$scratch/film.txt"; }
# Mean absolute difference of two pictures, in 1/1000 of full scale.
difference() {
  { compare -metric MAE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/' | awk '{ printf "%d", $1 * 1000 }'
}

"$SELVATRIX_TOOL" video --size "$size" --seconds 78 -o "$scratch/show.mp4" || fail "video failed"
film_frame() {   # film_frame N FILE
  ffmpeg -v error -y -i "$scratch/show.mp4" -vf "select=eq(n\\,$1)" -vframes 1 "$2"
}

# The title at 2.5 s of film: 150 frames in, turned well away from its first frame.
title=$(clock_of 150)
[ "$(clock_of 149)" -lt "$title" ] || fail "frames 149 and 150 share clock $title; pick a frame that starts its clock"
"$SELVATRIX_TOOL" frame --ms "$title" --size "$size" -o "$scratch/title.png" || fail "frame --ms $title failed"
"$SELVATRIX_TOOL" frame --ms "$(clock_of 0)" --size "$size" -o "$scratch/first.png" || fail "frame of the first clock failed"
film_frame 150 "$scratch/film-title.png"
near=$(difference "$scratch/title.png" "$scratch/film-title.png")
far=$(difference "$scratch/first.png" "$scratch/film-title.png")
[ "$near" -le 15 ] && [ $((near * 4)) -lt "$far" ] ||
  fail "frame --ms $title differs from film frame 150 by $near/1000 (the first title frame by $far/1000)"

# The hold: the first film frame at 73500 or later, against the film and
# against the last frame before the hold, whose camera it keeps.
held_frame=$(frame_reaching 73500)
held=$(clock_of "$held_frame")
last_frame=$(( $(frame_reaching 73000) - 1 ))
last=$(clock_of "$last_frame")
"$SELVATRIX_TOOL" frame --ms "$held" --size "$size" -o "$scratch/held.png" || fail "frame --ms $held failed"
"$SELVATRIX_TOOL" frame --ms "$last" --size "$size" -o "$scratch/last.png" || fail "frame --ms $last failed"
film_frame "$held_frame" "$scratch/film-held.png"
same=$(compare -metric AE "$scratch/held.png" "$scratch/last.png" null: 2>&1 || true)
[ "$same" = 0 ] || fail "the hold at $held is not the view of $last ($same pixels differ)"
near=$(difference "$scratch/held.png" "$scratch/film-held.png")
[ "$near" -le 30 ] || fail "frame --ms $held differs from film frame $held_frame by $near/1000"
echo "ok: frame --ms shows the film's title at $title and its hold at $held"
