#!/usr/bin/env bash
# End to end: full screen in the real window, under an Xvfb of its own with a
# 1920 x 1080 screen and no window manager.
#   a) the normal window at zoom 1; "設定 → 全画面化 → 中" from the menu bar:
#      the window covers the monitor and the 800 x 600 virtual screen is shown
#      at 1.8 times, centred, black around (checked on a screenshot kept in
#      <build>/Testing/); a click on the second choice row picks the second
#      choice; the menu bar comes at the top edge, stays while the pointer is on
#      it or on the band above the picture, goes on the picture; "通常画面"
#      brings the window back where it was;
#   b) TOVALUNE_ZOOM=2 opens the window at twice its size.
# Usage: full_screen.sh <path of tovalune>
set -euo pipefail

XVFB_SCREEN=1920x1080x24
source "$(dirname "$0")/lib.sh"

# A story with a grey picture, a first sentence and two choices: the second
# one writes five rows of full blocks, the first one a single short row.
dir=$(make_folder story sn "全画面の試験" "作者" 0 0 1 grey.bmp 1 - - - - \
  ":gc1" ":p1,0" "最初の文。" ":y200" ":hf2,一つ目,1,二つ目,3" ":y20" "一。" ":y20" \
  "■■■■■■■■■■" "■■■■■■■■■■" "■■■■■■■■■■" "■■■■■■■■■■" "■■■■■■■■■■。")
convert -size 720x480 xc:'#808080' "bmp3:$dir/tova_data/grey.bmp"

open_reader() {
  start_reader "$dir"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "no window: $(cat "$dir/reader.log")"
  sleep 0.5
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$win")"; }
# Mean brightness (0..1) of a w x h + x + y part of the screen shot.
shot_mean() { mean_of "$shot" "$1"; }
between() { awk -v v="$1" -v a="$2" -v b="$3" 'BEGIN { exit !(v >= a && v <= b) }'; }
# --- a) 中: the virtual 800 x 600 screen at 1.8 times --------------------------------
open_reader
geometry
[ "$WIDTH" -eq 697 ] || fail "a) zoom 1 expected on 1920 x 1080: window width $WIDTH"
normal_x=$X normal_y=$Y
xdotool mousemove $((X + 300)) $((Y + 200)) click 1  # on to the choices
sleep 1.5
choose_screen_mode "$X" "$Y" 3  # 中
geometry
[ "$WIDTH" -eq 1920 ] && [ "$HEIGHT" -eq 1080 ] && [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] ||
  fail "a) the window does not cover the monitor: $WIDTH x $HEIGHT at $X,$Y"
shot="$shots/full_screen_800x600.png"
xdotool mousemove 960 700
sleep 0.5
import -window root "$shot"
# The text screen (697 x 467) lies at (52, 44) of the 800 x 600 screen; at 1.8
# times from (240, 0): device x 333.6 .. 1588.2, y 79.2 .. 919.8.
for spot in 4x4+326+500 4x4+1592+500 4x4+900+72 4x4+900+924 100x100+60+500 100x100+1760+500; do
  between "$(shot_mean "$spot")" 0 0.02 || fail "a) not black outside the picture at $spot ($(shot_mean "$spot"))"
done
for spot in 4x4+337+500 4x4+1583+500 4x4+900+83 4x4+900+915; do
  between "$(shot_mean "$spot")" 0.45 0.55 || fail "a) not the grey picture at $spot ($(shot_mean "$spot"))"
done
echo "a) 中: window 1920 x 1080, picture at 1.8 times from x 334 to 1588, y 79 to 920; screenshot $shot"

# The second choice row: 212..224 points of the screen (rows of 12 points from
# y 200), surface pixel (200, 291), story pixel (252, 335), device (694, 604).
xdotool mousemove 694 604
sleep 0.3
xdotool click 1
sleep 1.5
import -window root "$shot"
blocks=$(shot_mean 250x90+352+170)
echo "a) after a click on the second row: brightness $blocks where its blocks go"
between "$blocks" 0.6 1 || fail "a) the second choice was not picked (brightness $blocks)"

# The top edge brings the menu bar; 通常画面 brings the window back.
xdotool mousemove 900 1
sleep 0.2
xdotool mousemove 901 0
sleep 0.5
import -window root "$shot"
between "$(shot_mean 1920x15+0+2)" 0.7 1 || fail "a) no menu bar at the top edge"
# The bar stays while the pointer is on it and in the band above the picture
# (y 0 .. 79), and goes once the pointer is on the picture.
bar_shown() { import -window root "$shot" && between "$(shot_mean 1920x15+0+2)" 0.7 1; }
for spot in "1500 12" "1200 16" "700 30" "1000 70"; do
  xdotool mousemove $spot
  sleep 0.4
  bar_shown || fail "a) the menu bar went with the pointer at ($spot)"
done
xdotool mousemove 1000 400
sleep 0.4
bar_shown && fail "a) the menu bar stays with the pointer on the picture"
echo "a) the menu bar stays on the bar and the band, goes on the picture"
xdotool mousemove 900 1
sleep 0.2
xdotool mousemove 901 0
sleep 0.5
bar_shown || fail "a) no menu bar at the top edge the second time"
choose_screen_mode 0 1 1  # 通常画面
geometry
[ "$WIDTH" -eq 697 ] && [ "$X" -eq "$normal_x" ] && [ "$Y" -eq "$normal_y" ] ||
  fail "a) 通常画面: window $WIDTH x $HEIGHT at $X,$Y, expected 697 wide at $normal_x,$normal_y"
echo "a) 通常画面: window back at $X,$Y, $WIDTH x $HEIGHT"
kill "$reader_pid"
wait "$reader_pid" 2>/dev/null || true

# --- b) a forced zoom ------------------------------------------------------------------
export TOVALUNE_ZOOM=2
open_reader
geometry
[ "$WIDTH" -eq 1394 ] || fail "b) TOVALUNE_ZOOM=2: window width $WIDTH, expected 1394"
echo "b) TOVALUNE_ZOOM=2: window $WIDTH x $HEIGHT"
kill "$reader_pid"
echo "PASS"
