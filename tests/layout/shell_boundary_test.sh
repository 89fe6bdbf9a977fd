#!/usr/bin/env bash
# The shell calls down and is never called back: no file in scene/ or
# overlay/ includes an app/ header, and neither library links app, directly or
# through another library (the closure the build wrote). The check is first
# run on a copy with an include and a link planted, so it is known to bite.
set -euo pipefail
root=${1:?source directory}
closure=${2:?link closure file written by the build}
lower="scene overlay"

# offenders ROOT CLOSURE: prints every include of app/ and every link to app
# from the lower libraries; the status is 1 when there is one.
offenders() {
  local found=0 library
  if (cd "$1" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\./)*app/' \
        --include='*.h' --include='*.cpp' $lower); then
    found=1
  fi
  for library in $lower; do
    if grep -qE "^$library:( .*)? app( |\$)" "$2"; then
      echo "$library links app: $(grep "^$library:" "$2")"
      found=1
    fi
  done
  return $found
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tree"
for folder in $lower; do cp -r "$root/$folder" "$scratch/tree/"; done
cp "$closure" "$scratch/closure.txt"
echo '#include "app/app.h"' >>"$scratch/tree/scene/renderer.cpp"
if offenders "$scratch/tree" "$scratch/closure.txt" >/dev/null; then
  echo "the check missed an app/ include planted in scene/renderer.cpp" >&2
  exit 1
fi
for folder in $lower; do rm -rf "$scratch/tree/$folder"; cp -r "$root/$folder" "$scratch/tree/"; done
sed -i 's/^overlay: \(.*\)$/overlay: \1 app/' "$scratch/closure.txt"
if offenders "$scratch/tree" "$scratch/closure.txt" >/dev/null; then
  echo "the check missed a link from overlay to app" >&2
  exit 1
fi

if ! report=$(offenders "$root" "$closure"); then
  echo "scene/ and overlay/ must not reach up into app/:" >&2
  echo "$report" >&2
  exit 1
fi
echo "ok: scene and overlay neither include app/ nor link app"
