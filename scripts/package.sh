#!/usr/bin/env bash
# Builds the Debian package tovalune_<version>_<arch>.deb from a Release
# build in build-release/ (configured and built here), and prints its path.
#   scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build-release}
scripts/bootstrap.sh --packages-only
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVA_BUILD_TESTS=OFF -DTOVA_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target demo_data
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/tovalune_*.deb
