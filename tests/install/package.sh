#!/usr/bin/env bash
# The Debian package as CPack makes it from a build: the files a player and
# an author need are in it, and the package, its software-centre metadata,
# its desktop entry and its manual page pass their linters.
# Usage: package.sh <build dir>
set -euo pipefail
build=$(readlink -f "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/tova-package-XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || fail "cpack: $(tail -n 20 "$out/cpack.log")"
deb=$(ls "$out"/tovalune_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no tovalune_<version>_<arch>.deb: $(ls "$out")"
version=$(sed -n 's/^project(tovalune VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$(basename "$deb")" = "tovalune_${version}_$(dpkg --print-architecture).deb" ] || fail "named $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/contents"
for f in /usr/games/tovalune \
  /usr/share/applications/org.tovalune.Tovalune.desktop \
  /usr/share/icons/hicolor/256x256/apps/org.tovalune.Tovalune.png \
  /usr/share/icons/hicolor/16x16/apps/org.tovalune.Tovalune.png \
  /usr/share/metainfo/org.tovalune.Tovalune.metainfo.xml \
  /usr/share/man/man6/tovalune.6.gz \
  /usr/share/doc/tovalune/copyright \
  /usr/share/doc/tovalune/changelog.gz \
  /usr/share/doc/tovalune/authoring.md \
  /usr/share/doc/tovalune/template/scenario.txt \
  /usr/share/tovalune/demo/tova_data/tovalune.dat \
  /usr/share/tovalune/demo/tova_data/bg_sky.bmp; do
  grep -qx "$f" "$out/contents" || fail "the package has no $f"
done
if grep -q '^/usr/local\|^/home\|/tests/\|tova_tests' "$out/contents"; then fail "the package holds build or test files"; fi

fields=$(dpkg-deb -f "$deb" Depends Recommends Version Section)
grep -q 'libqt6widgets6' <<<"$fields" || fail "the dependencies were not computed from the binary: $fields"
grep -q 'fluid-soundfont-gm | timgm6mb-soundfont' <<<"$fields" || fail "no SoundFont is asked for"
grep -q 'fonts-ipafont-mincho' <<<"$fields" || fail "the faces are not asked for"
# The sound libraries, loaded only when wanted, are asked for by name.
for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libfluidsynth3; do
  grep -q "$p" <<<"$fields" || fail "the package does not ask for $p: $fields"
done
grep -q "Version: $version" <<<"$fields" || fail "the package's version is not $version"

# The linters, on the files as the package holds them.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"

# The packaged program finds the packaged demo: --demo copies it to the
# player's data folder and reads it (still reading when stopped).
status=0
XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  timeout 5 "$out/root/usr/games/tovalune" --demo >"$out/demo.log" 2>&1 || status=$?
[ "$status" = 124 ] || fail "tovalune --demo ended with $status: $(tail -n 5 "$out/demo.log")"
[ -f "$out/data/tovalune/demo/tova_data/tovalune.dat" ] || fail "tovalune --demo did not find the packaged demo: $(tail -n 5 "$out/demo.log")"
desktop-file-validate "$out/root/usr/share/applications/org.tovalune.Tovalune.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$out/root/usr/share/metainfo/org.tovalune.Tovalune.metainfo.xml" >"$out/as.log" 2>&1 ||
  fail "metainfo: $(cat "$out/as.log")"
zcat "$out/root/usr/share/man/man6/tovalune.6.gz" >"$out/tovalune.6"
warnings=$(LC_ALL=C.UTF-8 groff -ww -z -k -man -Tutf8 "$out/tovalune.6" 2>&1)
[ -z "$warnings" ] || fail "manual page: $warnings"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || fail "lintian: $(cat "$out/lintian.log")"
echo "PASS: $(basename "$deb"), $(wc -l <"$out/contents") entries"
