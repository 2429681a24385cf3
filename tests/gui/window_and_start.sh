#!/usr/bin/env bash
# End to end: the real tovalune in a real window, under an Xvfb of its own, in
# a temporary folder holding tova_data/. Five starts:
#   a) a valid scenario: the window "トヴァルネ" opens, centred, with its menu
#      bar (checked on a screenshot kept in <build>/Testing/); the story
#      plays no sound, so the sound libraries are never loaded;
#   b) a duplicate label: the box ":gc エラー" shows, Return closes it and the
#      program ends with a non-zero status, saving nothing;
#   c) a first line other than "sn": the window opens empty, no other window
#      follows, and the program keeps running;
#   d) no scenario file: the error report shows and the program ends with a
#      non-zero status;
#   e) a story with a sound command: the sound libraries are loaded.
# Usage: window_and_start.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "テスト用の物語" "作者" 0 0 0 1 - - - -)

# --- a) a valid scenario: the window with its menu bar ----------------------------
dir=$(make_folder valid "${header[@]}" ":gc1" "ウィンドウの試験です。" "二行目。")
start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "a) no window titled トヴァルネ: $(cat "$dir/reader.log")"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area of a 10520 x 7700 twip window (701 x 513 pixels) less the
# Windows frame (3 pixels each side, caption 19, menu 19) is 695 x 469, two
# pixels wider for the whole frame of the 697-pixel text screen; the menu bar
# sits on top of it.
[ "$WIDTH" -eq 697 ] || fail "a) window width $WIDTH, expected 697"
menu_h=$((HEIGHT - 469))
[ "$menu_h" -ge 15 ] && [ "$menu_h" -le 40 ] || fail "a) window height $HEIGHT: no room for a menu bar over 469"
[ $((X - (1024 - WIDTH) / 2)) -ge -1 ] && [ $((X - (1024 - WIDTH) / 2)) -le 1 ] || fail "a) not centred: x $X"
[ $((Y - (768 - HEIGHT) / 2)) -ge -1 ] && [ $((Y - (768 - HEIGHT) / 2)) -le 1 ] || fail "a) not centred: y $Y"
shot="$shots/window_and_start.png"
strip="${WIDTH}x$((menu_h - 2))+$X+$Y"
screen="$((WIDTH - 12))x$((469 - 12))+$((X + 6))+$((Y + menu_h + 6))"
# The first paint may take a moment after mapping.
for i in $(seq 40); do
  import -window root "$shot"
  at_least "$(mean_of "$shot" "$strip")" 0.7 && break
  sleep 0.1
done
strip_mean=$(mean_of "$shot" "$strip")
strip_dark=$(dark_pixels "$shot" "$strip")
screen_mean=$(mean_of "$shot" "$screen")
echo "a) window $WIDTH x $HEIGHT at $X,$Y; menu bar $menu_h px, brightness $strip_mean, $strip_dark dark pixels;" \
  "screen brightness $screen_mean; screenshot $shot"
at_least "$strip_mean" 0.7 || fail "a) the menu bar is not a light strip (brightness $strip_mean)"
# Six captions of Japanese text: a few hundred dark pixels at least.
at_least "$strip_dark" 150 || fail "a) no menu captions on the menu bar ($strip_dark dark pixels)"
at_most "$screen_mean" 0.3 || fail "a) the reading screen is not dark (brightness $screen_mean)"
# The text screen's sunken frame: light right and bottom edges, all of them
# inside the window.
right_edge=$(mean_of "$shot" "1x400+$((X + 696))+$((Y + menu_h + 30))")
bottom_edge=$(mean_of "$shot" "600x1+$((X + 30))+$((Y + menu_h + 466))")
echo "a) the frame's right edge: brightness $right_edge, bottom edge $bottom_edge"
at_least "$right_edge" 0.6 || fail "a) the text screen's frame has no right edge (brightness $right_edge)"
at_least "$bottom_edge" 0.6 || fail "a) the text screen's frame has no bottom edge (brightness $bottom_edge)"
# A story without sound on a machine without a pad: the sound libraries were
# never loaded.
program=$(pgrep -P "$reader_pid" | head -n1)
[ -n "$program" ] && [ -r "/proc/$program/maps" ] || fail "a) the reader's process is not to be found"
! grep -E 'lib(SDL2|fluidsynth)' "/proc/$program/maps" || fail "a) the sound libraries were loaded for a story without sound"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "a) the reader did not end on TERM"

# --- b) a duplicate label: the box, then the end -------------------------------------
dir=$(make_folder duplicate "${header[@]}" ":gc5" "本文。" ":GC5")
start_reader "$dir"
box=$(wait_window '^:gc エラー$') || true
[ -n "$box" ] || fail "b) no box titled ':gc エラー': $(cat "$dir/reader.log")"
import -window root "$shots/window_and_start_duplicate.png"
# The box goes away during the key press; xdotool then complains about the
# key release, which does not matter.
xdotool key --window "$box" Return 2>/dev/null || true
wait_exit "$reader_pid" 10 || fail "b) the reader still runs after the box was closed"
echo "b) box ':gc エラー' closed with Return; exit status $exit_status"
[ "$exit_status" -ne 0 ] || fail "b) exit status 0 after the duplicate-label box"
[ "$exit_status" -ne 124 ] || fail "b) the reader ran into its time limit"
[ ! -e "$dir/tova_data/Rech.dat" ] || fail "b) the read marks were saved on the way out"
no_crash_report "$dir" "b)"

# --- c) not a scenario: an empty window that stays --------------------------------------
dir=$(make_folder not_scenario "SN" "t" "t" 0 0 0 1 - - - - "本文。")
start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "c) no window titled トヴァルネ: $(cat "$dir/reader.log")"
sleep 1
others=$(visible_windows | grep -v -x "$win" || true)
[ -z "$others" ] || fail "c) another window appeared: $(for w in $others; do xdotool getwindowname "$w"; done)"
kill -0 "$reader_pid" 2>/dev/null || fail "c) the reader ended"
eval "$(xdotool getwindowgeometry --shell "$win")"
menu_h=$((HEIGHT - 469))
import -window root "$shots/window_and_start_empty.png"
empty_mean=$(mean_of "$shots/window_and_start_empty.png" "$((WIDTH - 12))x$((469 - 12))+$((X + 6))+$((Y + menu_h + 6))")
echo "c) window alone after 1 s, reader running, screen brightness $empty_mean"
at_most "$empty_mean" 0.001 || fail "c) the screen is not empty (brightness $empty_mean)"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "c) the reader did not end on TERM"

# --- d) no scenario file at all: the error report, then the end ---------------------
dir="$work/missing"
mkdir -p "$dir/tova_data"
start_reader "$dir"
box=$(wait_window '^エラー発生！$') || true
[ -n "$box" ] || fail "d) no error report for a missing scenario: $(cat "$dir/reader.log")"
xdotool key --window "$box" Return 2>/dev/null || true
wait_exit "$reader_pid" 10 || fail "d) the reader still runs after the error report"
echo "d) missing scenario: error report closed with Return; exit status $exit_status"
[ "$exit_status" -ne 0 ] && [ "$exit_status" -ne 124 ] || fail "d) exit status $exit_status"
grep -q 'tovalune.dat' "$dir/reader.log" || fail "d) the report on standard error does not name the file"
no_crash_report "$dir" "d)"

# --- e) a story that plays a sound: the sound libraries come, in the background -------
dir=$(make_folder sound sn "音の試験" "作者" 0 1 chime.wav 0 1 - - - - "音が鳴ります。" ":v1" "鳴りました。")
cp "$(dirname "$bin")/demo/tova_data/chime.wav" "$dir/tova_data/"
start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "e) no window: $(cat "$dir/reader.log")"
program=$(pgrep -P "$reader_pid" | head -n1)
loaded=""
for i in $(seq 100); do
  grep -q 'libSDL2_mixer' "/proc/$program/maps" 2>/dev/null && { loaded=yes; break; }
  sleep 0.1
done
[ -n "$loaded" ] || fail "e) the sound libraries were not loaded for a story with a sound: $(cat "$dir/reader.log")"
! grep -q 'could not' "$dir/reader.log" || fail "e) $(cat "$dir/reader.log")"
echo "e) a story with a sound: the sound libraries loaded"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "e) the reader did not end on TERM"

echo "PASS"
