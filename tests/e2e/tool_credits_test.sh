#!/usr/bin/env bash
# selvatrix-tool credits writes both credits pages, 512 x 1024 grey text on
# black, and refuses bad arguments with exit code 2.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_TOOL:?path of selvatrix-tool}"

"$SELVATRIX_TOOL" credits -o "$scratch" || fail "credits -o failed"
for page in page1 page2; do
  [ -f "$scratch/$page.png" ] || fail "no $page.png"
  size=$(identify -format '%wx%h' "$scratch/$page.png")
  [ "$size" = 512x1024 ] || fail "$page.png is $size, wanted 512x1024"
  brightest=$(convert "$scratch/$page.png" -format '%[fx:int(maxima*255)]' info:)
  [ "$brightest" -ge 250 ] || fail "$page.png has no white text (brightest $brightest)"
  # Grey text: red and blue agree everywhere (the upload swaps them).
  convert "$scratch/$page.png" -channel R -separate "$scratch/red.png"
  convert "$scratch/$page.png" -channel B -separate "$scratch/blue.png"
  differing=$(compare -metric AE "$scratch/red.png" "$scratch/blue.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$page.png is not grey ($differing pixels differ)"
done

code=0; "$SELVATRIX_TOOL" credits >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "credits without -o gave exit code $code, wanted 2"
code=0; "$SELVATRIX_TOOL" credits -o "$scratch" extra >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "credits with an extra argument gave exit code $code, wanted 2"
echo "ok: both pages written, bad arguments refused"
