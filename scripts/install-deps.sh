#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# This is the one list; run.sh and test.sh call it. Does nothing when all are present.
set -euo pipefail

packages=(
  # toolchain
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
  # window, GL context, input, sound, setup dialog
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgtk-3-dev
  # fonts: ARIAL resolves to Liberation Sans, VERDANA to DejaVu Sans
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  # files the tool writes
  libpng-dev libsndfile1-dev
  # the packed show (size build): its packer and loader stub
  liblzma-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xdotool imagemagick sox ffmpeg pulseaudio
  xauth procps   # xvfb-run (run.sh without a display) needs xauth; the scripts use pgrep and ps
  x11-utils libx11-dev   # xprop and xev for the dialog's end-to-end test, Xlib for its close helper
  libopenmpt-dev libxmp-dev
)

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
