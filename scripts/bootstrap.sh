#!/usr/bin/env bash
# Installs every Debian package tovalune needs to build, run and test, then
# configures and builds it. Quick when everything is already there.
#   scripts/bootstrap.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # window, drawing, pictures
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  # the toolkit's own Japanese texts for the buttons of message boxes
  qt6-translations-l10n
  # music and sound
  libfluidsynth-dev libjack-jackd2-dev timgm6mb-soundfont libsdl2-dev libsdl2-mixer-dev
  # the faces the stories name, and their stand-ins
  fonts-ipafont fonts-aoyagi-kouzan-t fontconfig
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests in a real window
  xvfb xauth xdotool imagemagick x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target demo_data
