#!/usr/bin/env bash
# The windowless author tools from the command line, as an author runs them:
# --check on the scenario file itself (findings, then the summary last, on
# standard output); --render into a folder holding an earlier run's pictures
# (they go); --choices asking for more than a list holds (refused, naming its
# size); --explore on a UTF-8 file (said, as the checker says it); --render
# --page (only that page).
# Usage: author_command_line.sh <path of tovalune>
set -euo pipefail
bin=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/tova-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Header (11 lines), then the body from file line 12.
story=(sn "試験" "作者" 0 0 0 1 - - - -
  ":dn" ":　" ":　" ":　" ":　" ":　" ":　" ":　" ":　" ":　" ":gc492"
  "はじめ。@"                      # 23
  ":hf2,右,1,左,3"                 # 24
  "右の道。"                       # 25
  ":e"                             # 26
  "左の道。@"                      # 27
  "左の二ページ目。"               # 28
  ":e")                            # 29
mkdir -p "$work/s/tova_data"
printf '%s\n' "${story[@]}" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$work/s/tova_data/tovalune.dat"

# --- --check on the file itself, of any name ------------------------------------
cp "$work/s/tova_data/tovalune.dat" "$work/s/tova_data/chap.txt"
printf ':g0\r\n' >>"$work/s/tova_data/chap.txt"
status=0
out=$("$bin" --check "$work/s/tova_data/chap.txt") || status=$?
[ "$status" -eq 1 ] || fail "--check on a file with an error: status $status"
echo "$out" | grep -q "^$work/s/tova_data/chap.txt:30: error: " || fail "--check FILE: no finding at line 30: $out"
echo "$out" | tail -n1 | grep -q "1 error(s)" || fail "--check: the summary is not the last line: $out"

# --- --render removes an earlier run's pictures; --choices too large is refused -----
mkdir -p "$work/pages"
touch "$work/pages/0099-page009-09.png" "$work/pages/mine.png"
"$bin" --explore --render "$work/pages" --choices 2 "$work/s" >"$work/render.txt"
[ ! -e "$work/pages/0099-page009-09.png" ] || fail "--render left an earlier run's picture"
[ -e "$work/pages/mine.png" ] || fail "--render removed a file it did not make"
[ -e "$work/pages/0001-page001-01.png" ] || fail "--render drew nothing: $(cat "$work/render.txt")"
status=0
"$bin" --explore --render "$work/pages" --choices 5 "$work/s" >"$work/refused.txt" || status=$?
[ "$status" -eq 1 ] || fail "--choices 5 for a list of 2: status $status"
grep -q "tovalune.dat:24: error: .*choice 5.*this list has 2 choices" "$work/refused.txt" ||
  fail "--choices 5: $(cat "$work/refused.txt")"

# --- --render --page: only the page that holds the line ------------------------------
rm -f "$work/pages"/*.png
"$bin" --explore --render "$work/pages" --page 28 "$work/s" >"$work/page.txt"
count=$(find "$work/pages" -name '*.png' | wc -l)
[ "$count" -eq 1 ] || fail "--page 28: $count pictures, expected the one stop of that page: $(cat "$work/page.txt")"

# --- --explore says when the file is UTF-8 ------------------------------------------
mkdir -p "$work/u/tova_data"
printf '%s\r\n' "${story[@]}" >"$work/u/tova_data/tovalune.dat"
"$bin" --explore "$work/u" >"$work/utf8.txt" || true
grep -q "tovalune.dat:1: error: the file is UTF-8" "$work/utf8.txt" || fail "--explore on UTF-8: $(cat "$work/utf8.txt")"
echo "author command line: --check FILE, --render, --choices, --page, UTF-8 from --explore"
