#!/usr/bin/env bash
# The package on fresh Debian systems: for each release, a minimal root made
# with debootstrap, the package installed there with apt (which fetches what
# it depends on from the archive), then `tovalune --version` and
# `tovalune --check` on the demo story, `man tovalune`, the menu entry's
# command and `tovalune --demo` in a virtual X server, and `apt remove` leaving nothing of
# it. With --build, a second fresh root of each release also runs the
# README's two commands (bootstrap, build and every test) from a copy of the
# repository. Needs root and the Debian archive; takes minutes (hours with
# --build on two cores). Prints one line per release with its time.
#   scripts/fresh-install-test.sh [--build] [DEB] [RELEASE...]
# DEB: the package (default: made by scripts/package.sh); RELEASE: bookworm
# and/or trixie (default both).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
BUILD=0
if [ "${1:-}" = "--build" ]; then
  BUILD=1
  shift
fi
deb=""
case ${1:-} in
  *.deb)
    deb=$(readlink -f "$1")
    shift
    [ -f "$deb" ] || { echo "no package $deb" >&2; exit 2; }
    ;;
esac
[ -n "$deb" ] || deb=$(readlink -f "$(scripts/package.sh | tail -n1)")
releases=("$@")
((${#releases[@]})) || releases=(bookworm trixie)
MIRROR=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
work=$(mktemp -d /var/tmp/tova-fresh-XXXXXX)
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  # Never remove through a mount that is still there (it may be the host's /dev).
  if grep -q " $work/" /proc/mounts; then
    echo "left $work in place: something is still mounted under it" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

in_root() { chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "${@:2}"; }

make_root() {
  local root=$1 release=$2
  debootstrap --variant=minbase "$release" "$root" "$MIRROR" >"$root.log" 2>&1 ||
    { echo "debootstrap $release failed: $(tail -n 5 "$root.log")" >&2; return 1; }
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  # The build's tests start an X server and use shared memory and ptys.
  if [ "${3:-}" = with-devices ]; then
    local d
    for d in dev dev/pts dev/shm sys; do
      mount --bind "/$d" "$root/$d" && mounted=("$root/$d" "${mounted[@]}")
    done
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

for release in "${releases[@]}"; do
  start=$SECONDS
  root="$work/$release"
  make_root "$root" "$release" with-devices
  cp "$deb" "$root/tmp/"
  in_root "$root" apt-get update -qq
  # man-db first, as on a desktop system, so that the page is indexed.
  in_root "$root" apt-get install -y -qq --no-install-recommends man-db >/dev/null
  in_root "$root" apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$root.install.log" 2>&1 ||
    { echo "$release: apt install failed: $(tail -n 20 "$root.install.log")"; exit 1; }
  version=$(in_root "$root" tovalune --version)
  # The demo story the package installs, as an author's check sees it.
  check=$(in_root "$root" tovalune --check /usr/share/tovalune/demo 2>&1 | tail -n1) || true
  man=$(in_root "$root" sh -c 'MANWIDTH=80 man -P cat tovalune 2>&1 | head -n 4 | tail -n 1' | sed 's/^ *//')
  case $man in
    tovalune*) ;;
    *) echo "$release: man tovalune showed no page: $man"; exit 1 ;;
  esac
  # The menu entry's command, started in the home folder where no story lies,
  # opens the story window; --demo copies the demo to the player's data folder
  # and reads it. Both must still be running when stopped after some seconds.
  in_root "$root" apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null
  exec_line=$(in_root "$root" sed -n 's/^Exec=//p' /usr/share/applications/org.tovalune.Tovalune.desktop |
    sed 's/ *%[fFuU]//')
  for cmd in "$exec_line" "tovalune --demo"; do
    status=0
    in_root "$root" sh -c "cd /root && SDL_AUDIODRIVER=dummy timeout 8 xvfb-run -a $cmd" \
      >"$root.run.log" 2>&1 || status=$?
    ((status == 124)) || { echo "$release: '$cmd' ended with $status: $(tail -n 20 "$root.run.log")"; exit 1; }
  done
  in_root "$root" test -f /root/.local/share/tovalune/demo/tova_data/tovalune.dat ||
    { echo "$release: --demo did not copy the demo to the player's data folder"; exit 1; }
  before=$(in_root "$root" dpkg -L tovalune | wc -l)
  in_root "$root" apt-get remove -y -qq tovalune >/dev/null
  left=$(in_root "$root" sh -c 'ls -d /usr/share/doc/tovalune /usr/share/tovalune /usr/share/metainfo/org.tovalune.* /usr/games/tovalune 2>/dev/null' || true)
  [ -z "$left" ] || { echo "$release: apt remove left $left"; exit 1; }
  echo "$release: installed and removed in $((SECONDS - start)) s; $version; $before files; man: $man; --check: $check"
  if ((BUILD)); then
    start=$SECONDS
    broot="$work/$release-build"
    make_root "$broot" "$release" with-devices
    in_root "$broot" apt-get update -qq
    in_root "$broot" apt-get install -y -qq --no-install-recommends git ca-certificates sudo >/dev/null
    git clone -q "$repo" "$broot/root/tovalune"
    # The tests first (they install and build everything); then the demo,
    # which must still be reading when it is stopped after half a minute.
    in_root "$broot" sh -c 'cd /root/tovalune && scripts/run-tests.sh' >"$broot.tests.log" 2>&1 ||
      { echo "$release: scripts/run-tests.sh failed: $(tail -n 30 "$broot.tests.log")"; exit 1; }
    # The release's compilers and toolkit must build it without a warning.
    warnings=$(grep -E '^[^ :]+:[0-9]+:([0-9]+:)? warning:' "$broot.tests.log" | sort -u || true)
    [ -z "$warnings" ] || { echo "$release: the build warned:"; echo "$warnings" | head -n 20; exit 1; }
    status=0
    in_root "$broot" sh -c 'cd /root/tovalune && timeout 30 xvfb-run -a scripts/run-demo.sh' >"$broot.demo.log" 2>&1 ||
      status=$?
    ((status == 124)) || { echo "$release: the demo ended with $status: $(tail -n 20 "$broot.demo.log")"; exit 1; }
    echo "$release: the README's two commands passed in $((SECONDS - start)) s"
  fi
done
