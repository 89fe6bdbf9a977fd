#!/usr/bin/env bash
# Installs what is missing for running (not the test toolchain), builds, and runs the show.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
# Only the show and the tool: the tests and benchmarks need what test.sh installs.
# Warnings stay warnings here (test.sh makes them errors): a newer compiler must not stop the show.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVATRIX_TESTS=OFF -DSELVATRIX_BENCH=OFF -DSELVATRIX_WERROR=OFF >/dev/null
cmake --build build --target selvatrix selvatrix-tool
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the show on a virtual screen, answering its dialog with Demo"
  echo "(nothing will be visible; for pictures use build/tools/selvatrix-tool frame or sheet)."
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" scripts/run-headless.sh build/app/selvatrix
fi
exec build/app/selvatrix
