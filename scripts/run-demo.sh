#!/usr/bin/env bash
# Sets up, builds and opens the demo story in the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh build
cd build/demo
exec ../tovalune
