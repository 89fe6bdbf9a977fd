#!/usr/bin/env bash
# Makes a fresh wine prefix for the Windows tests:
#   wine-prefix.sh PREFIX
# with the caller's DISPLAY. Starts a persistent wineserver for it (end it
# with `WINEPREFIX=PREFIX wineserver -k`), so later programs start at once.
set -euo pipefail
export WINEPREFIX=${1:?prefix directory}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them would stall.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The server inherits the standard streams: left open, they would hold the
# pipe of whoever runs the tests.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
settings=$WINEPREFIX/selvatrix-settings.reg
cat >"$settings" <<'REG'
REGEDIT4

; Without a window manager each top-level DestroyWindow of a managed window
; waits 2 s for one; unmanaged windows go at once.
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

; By default both of the show's faces resolve to Liberation Sans; Verdana
; gets the same stand-in as on Linux.
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Verdana"="DejaVu Sans"
REG
/usr/lib/wine/wine64 regedit /S "Z:${settings//\//\\}" </dev/null >/dev/null 2>&1
