#!/usr/bin/env bash
# Only platform/ may include the window system, font and toolkit libraries,
# so that another backend can replace it without touching the show.
#   platform_boundary_test.sh SOURCE_DIR [WINDOWS_BUILD_DIR]
# With a Windows build directory (Ninja), the headers every object there was
# actually compiled with are checked too: no windows.h above platform/ by
# any route, GL/gl.h's own included.
set -euo pipefail
root=${1:?source directory}
windows_build=${2:-}
cd "$root"
above=(app overlay music synth scene texgen content tools bench)
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL\.h|ft2build\.h|freetype2?/|gtk/|gdk/|glib|fontconfig/|EGL/|X11/|alsa/|windows\.h)'
offenders=$(grep -rlE "$pattern" --include='*.h' --include='*.cpp' "${above[@]}" || true)
if [ -n "$offenders" ]; then
  echo "outside platform/, these include a platform library header:" >&2
  echo "$offenders" >&2
  exit 1
fi

# On Windows GL/gl.h and GL/glu.h include windows.h unless the macros they
# use are defined first: platform/gl_entry.h defines them, so it comes before
# any GL header in the show's code and in the tests of the show's code.
gl_first=()
while IFS= read -r file; do
  if ! awk '/^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform\/gl_entry\.h"/ { ok = 1 }
            /^[[:space:]]*#[[:space:]]*include[[:space:]]*<GL\// { exit ok ? 0 : 1 }' "$file"; then
    gl_first+=("$file")
  fi
done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<GL/' --include='*.h' --include='*.cpp' \
           "${above[@]}" tests --exclude-dir=platform || true)
if [ ${#gl_first[@]} -gt 0 ]; then
  echo "these include a GL header before platform/gl_entry.h (on Windows that brings in windows.h):" >&2
  printf '%s\n' "${gl_first[@]}" >&2
  exit 1
fi

if [ -n "$windows_build" ]; then
  # Every header of every object, as the compiler reported them to Ninja.
  deps=$(ninja -C "$windows_build" -t deps 2>/dev/null) || { echo "no Ninja dependency log in $windows_build" >&2; exit 1; }
  [ -n "$deps" ] || { echo "the Windows build in $windows_build has compiled nothing" >&2; exit 1; }
  reached=$(awk '
    /^[^ \t].*: #deps/ { object = $1; sub(/:$/, "", object); next }
    /[\/\\][Ww]indows\.h$/ {
      # The backend and its own tests may; GoogleTest keeps windows.h in its own sources.
      if (object ~ /^platform\// || object ~ /^tests\/platform\// || object ~ /googletest/) next
      print object
    }' <<<"$deps" | sort -u)
  if [ -n "$reached" ]; then
    echo "windows.h reached these objects above platform/:" >&2
    echo "$reached" >&2
    exit 1
  fi
  echo "ok: no platform library header outside platform/, none reached in the Windows build"
  exit 0
fi
echo "ok: no platform library header outside platform/"
