#!/usr/bin/env bash
# Only platform/ may include the window system, font and toolkit libraries,
# so that another backend can replace it without touching the show.
set -euo pipefail
root=${1:?source directory}
cd "$root"
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL\.h|ft2build\.h|freetype2?/|gtk/|gdk/|glib|fontconfig/|EGL/|X11/|alsa/|windows\.h)'
offenders=$(grep -rlE "$pattern" --include='*.h' --include='*.cpp' app overlay music synth scene texgen content tools bench || true)
if [ -n "$offenders" ]; then
  echo "outside platform/, these include a platform library header:" >&2
  echo "$offenders" >&2
  exit 1
fi
echo "ok: no platform library header outside platform/"
