#!/usr/bin/env bash
# End to end: author mode in the real window. The reader starts with
# --author on an empty folder and opens empty; the author opens a scenario
# file with the chooser (ファイル), picks a chapter with its digit, clicks
# "check" and then everywhere in the check window: its output area, each page
# button and "閉じる". Nothing may crash or end the reader, and the check
# window shows the flags the story has set. Then the author saves a change:
# the reader reads it again and shows the changed page. Screenshots go to
# <build>/Testing/.
# Usage: author_mode.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "作者の試験" "作者" 0 0 0 0 - - - -)
body=(":k一の章" "一の章です。" ":an7" "一の章の二行目。" "三行目。" "四行目。" ":e" ":k二の章" "二の章です。" ":e")
story=$(make_folder story "${header[@]}" "${body[@]}")
empty="$work/empty"
mkdir -p "$empty"

start_reader "$empty" --author --text-out "$work/text.txt" "$empty"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window in author mode on an empty folder: $(cat "$empty/reader.log")"
sleep 0.5
kill -0 "$reader_pid" || fail "the reader ended on an empty folder: $(cat "$empty/reader.log")"

# --- the chooser: ファイル opens the file dialog -----------------------------------
find_captions "$win"
((${#captions[@]} >= 1)) || fail "no captions on the menu bar"
xdotool mousemove "${captions[0]}" "$bar_y" click 1
dialog=""
for i in $(seq 100); do
  dialog=$(open_boxes | awk 'NR == 1 { print $1 }')
  [ -n "$dialog" ] && break
  # The bar's first caption opens a menu of one item (ファイル): take it.
  menu=$(open_menus | head -n1)
  if [ -n "$menu" ]; then
    read -r _ mx my mw mh <<<"$menu"
    xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1
  fi
  sleep 0.1
done
[ -n "$dialog" ] || fail "the chooser's file dialog did not open"
import -window root "$shots/author_mode_dialog.png"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
sleep 0.3
xdotool type --delay 5 "$story/tova_data/tovalune.dat"
xdotool key Return
# The chapter prompt, then digit 1 held as a finger holds it.
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool keydown 1
sleep 0.15
xdotool keyup 1
sleep 1
kill -0 "$reader_pid" || fail "the reader ended after the chapter was chosen: $(cat "$empty/reader.log")"
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X
wy=$Y
ww=$WIDTH
wh=$HEIGHT
# Read on: the flag line runs after the first text line.
for i in 1 2; do
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2)) click 1
  sleep 0.6
done
import -window root "$shots/author_mode_chapter.png"

# --- the check button and the check window -------------------------------------------
check_window() { open_boxes | awk '$2 == "チェック" { print $1; exit }'; }
found=""
for y in $(seq $((wy + 2)) 4 $((wy + 60))); do
  for x in $((wx + ww - 56)) $((wx + ww - 70)); do
    xdotool mousemove "$x" "$y" click 1
    sleep 0.2
    found=$(check_window)
    [ -n "$found" ] && break 2
  done
done
[ -n "$found" ] || fail "the check button did not open the window チェック"
eval "$(xdotool getwindowgeometry --shell "$found")"
cx=$X
cy=$Y
cw=$WIDTH
ch=$HEIGHT
# The first hundred of the flags, as the author sees them.
xdotool mousemove $((cx + 100)) $((cy + 325)) click 1
sleep 0.5
import -window root "$shots/author_mode_flags.png"
# Every part of the window, the grey output area and the buttons alike; the
# buttons low in the window come last (one of them closes it).
for y in $(seq $((cy + 10)) 40 $((cy + ch - 10))); do
  for x in $(seq $((cx + 10)) 60 $((cx + cw - 10))); do
    [ -n "$(check_window)" ] || break 2
    xdotool mousemove "$x" "$y" click 1
    xdotool mousemove "$x" "$y" click 3
    sleep 0.05
    kill -0 "$reader_pid" || fail "the reader ended on a click at $x,$y in the check window: $(cat "$empty/reader.log")"
  done
done
sleep 0.5
kill -0 "$reader_pid" || fail "the reader ended in the check window: $(cat "$empty/reader.log")"
no_crash_report "$empty" "the check window"

# --- reload on save: the page comes back with the change ----------------------------
sleep 1.2
changed=("${body[@]}")
changed[1]="書き直した一の章です。"
printf '%s\n' "${header[@]}" "${changed[@]}" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$story/tova_data/tovalune.dat.new"
mv "$story/tova_data/tovalune.dat.new" "$story/tova_data/tovalune.dat"
wait_text "$work/text.txt" "書き直した一の章です。" 10 || fail "the saved change was not read again: $(cat "$empty/reader.log")"
import -window root "$shots/author_mode_reloaded.png"
kill -0 "$reader_pid" || fail "the reader ended after a save: $(cat "$empty/reader.log")"
no_crash_report "$empty" "the reload"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the reader did not end on TERM"
no_crash_report "$empty" "the end"
echo "author mode: chooser, chapter, check window clicked everywhere, reload on save; no crash"
