#!/usr/bin/env bash
# Sets up, builds and runs every test (the end-to-end ones start their own
# X server, so no display is needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh build
cd build
ctest --output-on-failure -j2 "$@"
