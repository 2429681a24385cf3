#!/usr/bin/env bash
# Installs every Debian package tovalune needs to build, run, test and package
# it, then configures and builds it. Quick when everything is already there.
# Debian 12 (bookworm) and Debian 13 (trixie); on another system it names the
# packages it needs and stops.
#   scripts/bootstrap.sh [build-dir [--sanitize] [target...]]
#   scripts/bootstrap.sh --packages-only
# --sanitize configures the checked build: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets, no benchmarks (build-asan in
# scripts/run-tests.sh). Without targets everything is built, and the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES_ONLY=0
if [ "${1:-}" = "--packages-only" ]; then
  PACKAGES_ONLY=1
  shift
fi
BUILD_DIR=${1:-build}
shift || true
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
fi
TARGETS=("$@")

# The release decides the name of clang's sanitizer and libFuzzer runtimes.
RELEASE=unknown
if [ -r /etc/os-release ]; then
  RELEASE=$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")
fi
case $RELEASE in
  debian:12) CLANG_RT=libclang-rt-14-dev ;;
  debian:13) CLANG_RT=libclang-rt-19-dev ;;
  *) CLANG_RT="" ;;
esac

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
  clang "${CLANG_RT:-libclang-rt-dev}"
  # end-to-end tests in a real window, with and without a window manager
  xvfb xauth xdotool imagemagick x11-utils dbus-daemon openbox
  # the close box of the end-to-end tests (tests/gui/wm_close.cpp); the
  # screen probe of the benchmarks (shared-memory grabs)
  libx11-dev libxext-dev
  # the package and its checks: the Debian package's lint, the software
  # centre's metadata and the desktop entry validated, and a fresh Debian
  # root for the install test (scripts/fresh-install-test.sh)
  dpkg-dev fakeroot lintian appstream desktop-file-utils debootstrap
)

if [ -z "$CLANG_RT" ]; then
  echo "bootstrap: this is not Debian 12 or 13 (found ${RELEASE}); tovalune builds there with:" >&2
  printf '  %s\n' "${PACKAGES[@]}" | grep -v 'libclang-rt-dev' >&2
  echo "  and clang's sanitizer runtime of your clang version (Debian: libclang-rt-<version>-dev)" >&2
  exit 1
fi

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
((PACKAGES_ONLY)) && exit 0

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
