#!/usr/bin/env bash
# `cmake --install` makes a desktop application: the program, its menu entry
# starting it on a folder, and the icon in the usual sizes as real pictures.
# Usage: desktop_entry.sh <build dir>
set -euo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tova-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$1" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/tovalune" ] || fail "no program"
entry="$prefix/share/applications/org.tovalune.Tovalune.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=tovalune %f' "$entry" || fail "the entry does not start tovalune on a folder"
grep -qx 'Icon=org.tovalune.Tovalune' "$entry" || fail "the entry names no icon"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/org.tovalune.Tovalune.png"
  [ -f "$icon" ] || fail "no ${size} px icon"
  got=$(identify -format '%wx%h' "$icon")
  [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done
echo "PASS"
