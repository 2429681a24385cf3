#!/usr/bin/env bash
# Two builds of the reader side by side on this machine, in one run of
# bench/reader_bench.sh: OLD and NEW are build folders, or commits of this
# repository (a commit is checked out beside the working tree and its
# reader built there once, in build-of-COMMIT under $TMPDIR, with ccache
# when installed). The screen probe and the demo's files are NEW's.
#   bench/compare-builds.sh [--runs N] [--only FIGURES] OLD NEW
# Example, the last commit against the working tree's build:
#   bench/compare-builds.sh HEAD build
set -euo pipefail

here=$(readlink -f "$(dirname "$0")")
opts=()
while [ $# -gt 2 ]; do
  opts+=("$1")
  shift
done
[ $# -eq 2 ] || { echo "usage: $0 [--runs N] [--only FIGURES] OLD NEW" >&2; exit 2; }

# A build folder for a commit, made when missing.
build_of() {
  if [ -d "$1" ]; then
    echo "$1"
    return
  fi
  local sha
  sha=$(git -C "$here/.." rev-parse --verify "$1^{commit}") || { echo "$1: neither a build folder nor a commit" >&2; exit 1; }
  local tree="${TMPDIR:-/tmp}/tova-tree-$sha" build="${TMPDIR:-/tmp}/build-of-$sha"
  if [ ! -x "$build/tovalune" ]; then
    [ -d "$tree" ] || git -C "$here/.." worktree add --detach "$tree" "$sha" >&2
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >&2
    ninja -C "$build" tovalune >&2
  fi
  echo "$build"
}

old=$(build_of "$1")
new=$(build_of "$2")
[ -x "$new/bench/screen_probe" ] || ninja -C "$new" screen_probe >/dev/null
exec "$here/reader_bench.sh" "${opts[@]}" "$old" "$new"
