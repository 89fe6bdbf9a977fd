#!/usr/bin/env bash
# Exit codes of the failures that can be made to happen for real.
source "$(dirname "$0")/lib.sh"

# Full screen at 1024 x 768 on a screen that offers only 800 x 600: -1, no
# window. The dialog offers only the screen's modes, so the default has to
# stand: GTK gets no display (its backend pointed at a Wayland display that
# does not exist) and the show goes on without a dialog.
start_xvfb 800x600
code=0
GDK_BACKEND=wayland WAYLAND_DISPLAY=selvatrix-none-$$ timeout 20 "$SELVATRIX" >"$scratch/refused.log" 2>&1 || code=$?
[ "$code" = 255 ] || fail "refused full-screen mode gave exit code $code, wanted 255 (-1)"
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""

# A driver without GL_ARB_texture_env_combine: exit code 0 before anything is loaded.
start_xvfb 1024x768
MESA_EXTENSION_MAX_YEAR=2000 launch_show
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "missing extension gave exit code $code, wanted 0"
echo "ok: refused mode -1, missing extension 0"
