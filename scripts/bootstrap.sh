#!/usr/bin/env bash
# Installs every Debian package tovalune needs to build, run and test, then
# configures and builds it. Quick when everything is already there.
#   scripts/bootstrap.sh [build-dir [--sanitize] [target...]]
# --sanitize configures the checked build: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets, no benchmarks (build-asan in
# scripts/run-tests.sh). Without targets everything is built, and the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
fi
TARGETS=("$@")

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # window, drawing, pictures
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  # the toolkit's own Japanese texts for the buttons of message boxes
  qt6-translations-l10n
  # music and sound
  libfluidsynth-dev libjack-jackd2-dev timgm6mb-soundfont fluid-soundfont-gm libsdl2-dev libsdl2-mixer-dev
  # the faces the stories name, and their stand-ins
  fonts-ipafont fonts-aoyagi-kouzan-t fontconfig
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev time
  # the checked build and the fuzz targets: clang, its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
  # end-to-end tests in a real window
  xvfb xauth xdotool imagemagick x11-utils dbus-daemon
  # the close box of the end-to-end tests (tests/gui/wm_close.cpp); the
  # screen probe of the benchmarks (shared-memory grabs)
  libx11-dev libxext-dev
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
  if ((SANITIZE)); then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTOVA_SANITIZE=ON -DTOVA_FUZZ=ON -DTOVA_BUILD_BENCH=OFF
  else
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
fi
if ((${#TARGETS[@]})); then
  cmake --build "$BUILD_DIR" --target "${TARGETS[@]}"
else
  cmake --build "$BUILD_DIR"
  cmake --build "$BUILD_DIR" --target demo_data
fi
