#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, one set per purpose:
#   scripts/install-deps.sh run     building the show and the tool, and running the show (run.sh)
#   scripts/install-deps.sh test    the run set and what the tests add (test.sh); the default
#   scripts/install-deps.sh --list SET   prints the set, one package a line, and installs nothing
# Does nothing when every package of the set is present.
set -euo pipefail

# ---- run: build the show and the tool, run the show ----------------------
run_packages=(
  g++ cmake ninja-build pkg-config                                            # toolchain
  libsdl2-dev libasound2-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev      # window, GL context, input, sound
  libgtk-3-dev                                                                # setup dialog
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core        # fonts: ARIAL is Liberation Sans, VERDANA DejaVu Sans
  libpng-dev libsndfile1-dev                                                  # files the tool writes
  libopenmpt-dev libxmp-dev                                                   # peer players: the tool's music-bench, the XM export test
  xvfb xauth xdotool procps                                                   # run.sh without a display: a virtual screen, its dialog answered
)

# ---- test: what test.sh adds ------------------------------------------------
test_packages=(
  clang libclang-rt-14-dev                                                    # sanitizer and fuzz builds
  libgtest-dev libbenchmark-dev                                               # unit tests, benchmarks
  imagemagick ffmpeg sox pulseaudio                                           # screenshots, the tool's film, sound checks
  x11-utils libx11-dev                                                        # xprop and xev, Xlib for the dialog test's close helper
  liblzma-dev                                                                 # the packed show (size build): its packer and loader
  # the Windows build and its tests: mingw-w64 (posix threads), zlib for it,
  # GoogleTest's sources to build with it, and wine to run it
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
)

list=""
if [ "${1:-}" = "--list" ]; then list=1; shift; fi
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--list] [run|test]" >&2; exit 2 ;;
esac
if [ -n "$list" ]; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=250 "$@"; }
if ! apt_get install -y --no-install-recommends "${missing[@]}"; then
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
