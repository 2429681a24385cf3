#!/usr/bin/env bash
# Sets up, builds and runs every test (the end-to-end ones start their own
# X server, so no display is needed), twice: in the normal build (build/) and
# in the checked build (build-asan/: AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the test, and each fuzz
# target over its seeds). Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh build
(cd build && ctest --output-on-failure -j2 "$@")
scripts/bootstrap.sh build-asan --sanitize
(cd build-asan && ctest --output-on-failure -j2 "$@")
