#!/usr/bin/env bash
# Builds the Debian package tovalune_<version>_<arch>.deb from a Release
# build in build-release/ (configured and built here), and prints its path.
#   scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build-release}
scripts/bootstrap.sh --packages-only
# The prefix the package installs to, so that the paths built into the
# program name the package's own folders.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTOVA_BUILD_TESTS=OFF -DTOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target demo_data
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/tovalune_*.deb
