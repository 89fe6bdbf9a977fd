#!/usr/bin/env bash
# selvatrix-tool texture --script: a compiled script on disk to PNG and raw,
# and the one-line refusal of a bad script.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_TOOL:?path of selvatrix-tool}"

# "plasma.ptx": ten cells, black around each point, brightest one step short of white.
printf '\x81\x01\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xdd\x0f\xff\xff\xff\x00\xbb\x37\x00\x00\x00\x00\x00\x60\x0a\x00\x00\x00\x03\x00\x00' \
  >"$scratch/plasma.bin"
"$SELVATRIX_TOOL" texture --script "$scratch/plasma.bin" -o "$scratch/plasma.raw" || fail "raw output failed"
"$SELVATRIX_TOOL" texture --script "$scratch/plasma.bin" -o "$scratch/plasma.png" || fail "png output failed"

[ "$(stat -c %s "$scratch/plasma.raw")" = 262144 ] || fail "raw output is not 262144 bytes"
[ "$(identify -format '%wx%h' "$scratch/plasma.png")" = 256x256 ] || fail "png is not 256 x 256"
brightest=$(convert "$scratch/plasma.png" -format '%[fx:int(maxima*255+0.5)]' info:)
[ "$brightest" = 254 ] || fail "brightest channel $brightest, wanted 254"
# The raw words are blue, green, red, fourth byte: read as BGRA they are the PNG's picture.
convert -size 256x256 -depth 8 "bgra:$scratch/plasma.raw" "rgb:$scratch/from-raw.rgb"
convert "$scratch/plasma.png" -depth 8 "rgb:$scratch/from-png.rgb"
cmp -s "$scratch/from-raw.rgb" "$scratch/from-png.rgb" || fail "raw and png pictures differ"
fourth=$(od -An -v -tu1 -w4 "$scratch/plasma.raw" | awk '$4 != 0 { n++ } END { print n + 0 }')
[ "$fourth" = 0 ] || fail "$fourth pixels with a nonzero fourth byte"
# invert of an empty layer sets all 32 bits: the raw file keeps the fourth byte too.
printf '\x81\x01\x13\x00\x01' >"$scratch/invert.bin"
"$SELVATRIX_TOOL" texture --script "$scratch/invert.bin" -o "$scratch/invert.raw" || fail "raw output of invert failed"
notff=$(od -An -v -tu1 -w1 "$scratch/invert.raw" | awk '$1 != 255 { n++ } END { print n + 0 }')
[ "$(stat -c %s "$scratch/invert.raw")" = 262144 ] && [ "$notff" = 0 ] || fail "invert raw: $notff bytes other than 255"

# A bad script: one line naming the byte and the reason, exit code 1, no file.
printf '\x81\x01\x13\x09\x00' >"$scratch/bad.bin"
code=0
"$SELVATRIX_TOOL" texture --script "$scratch/bad.bin" -o "$scratch/bad.png" 2>"$scratch/bad.err" || code=$?
[ "$code" = 1 ] || fail "bad script gave exit code $code, wanted 1"
[ "$(wc -l <"$scratch/bad.err")" = 1 ] || fail "bad script: not one line: $(cat "$scratch/bad.err")"
grep -q 'refuses the script: byte 3: record 1 of 1, invert (opcode 19): target layer 9 is not one of 0 to 7' "$scratch/bad.err" ||
  fail "bad script message: $(cat "$scratch/bad.err")"
[ ! -e "$scratch/bad.png" ] || fail "a refused script left a file"

code=0
"$SELVATRIX_TOOL" texture --script "$scratch/missing.bin" -o "$scratch/m.png" 2>/dev/null || code=$?
[ "$code" = 1 ] || fail "missing file gave exit code $code, wanted 1"
code=0
"$SELVATRIX_TOOL" texture --script "$scratch/plasma.bin" -o "$scratch/p.bmp" 2>/dev/null || code=$?
[ "$code" = 2 ] || fail "bad output name gave exit code $code, wanted 2"
echo "ok: raw and png agree, bad script refused with its byte"
