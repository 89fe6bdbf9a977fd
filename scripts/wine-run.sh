#!/usr/bin/env bash
# Runs a Windows program of the cross-build under wine: ctest's emulator and
# the Windows tests' launcher. The caller sets WINEPREFIX (scripts/wine-prefix.sh
# prepares one) and DISPLAY where the program needs a screen.
export WINEDEBUG=${WINEDEBUG:--all}
# Debian keeps the 64-bit loader out of PATH; /usr/bin/wine would look for wine32.
exec /usr/lib/wine/wine64 "$@"
