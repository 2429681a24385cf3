#!/usr/bin/env bash
# End to end under a real window manager (openbox) on a 1280 x 800 screen:
#   a) TOVALUNE_ZOOM=2 asks for a window larger than the screen: the reader
#      opens at the largest zoom that fits (1), whole on the screen, and says
#      so once on standard error;
#   b) full screen (設定 → 全画面化 → 中) and back to 通常画面 five times: the
#      window comes back exactly where it was every time, frame and all
#      (screenshots kept in <build>/Testing/);
#   c) a menu item the reader refuses (しおりをはさむ on the first page) says
#      why in the status line over the bottom of the screen, for a moment.
# Usage: window_manager.sh <path of tovalune>
set -euo pipefail

XVFB_SCREEN=1280x800x24
source "$(dirname "$0")/lib.sh"

command -v openbox >/dev/null || fail "openbox is not installed (scripts/bootstrap.sh installs it)"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is up once it names its check window on the root.
timeout 10 bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done' ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

dir=$(make_folder story sn "窓の試験" "作者" 0 0 1 grey.bmp 1 - - - - \
  ":gc1" ":dn" ":p1,0" "最初の文。" "二つ目の文。" "三つ目の文。" ":e")
convert -size 720x480 xc:'#808080' "bmp3:$dir/tova_data/grey.bmp"

# The client area's place and size. xdotool counts the frame's offsets twice
# for a window inside a window manager's frame; xwininfo says where it is.
geometry() {
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ {print "X=" $4} /Absolute upper-left Y:/ {print "Y=" $4}
    /^ *Width:/ {print "WIDTH=" $2} /^ *Height:/ {print "HEIGHT=" $2}')"
}
# The frame openbox puts around the window: its top left on the screen.
frame_origin() {
  local frame
  frame=$(xwininfo -id "$win" -tree | awk '/Parent window id:/ {print $4}')
  xwininfo -id "$frame" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x "," y}'
}
# --- a) a zoom that does not fit -----------------------------------------------------
TOVALUNE_ZOOM=2 start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "a) no window: $(cat "$dir/reader.log")"
sleep 1
geometry
echo "a) TOVALUNE_ZOOM=2 on 1280 x 800: window $WIDTH x $HEIGHT at $X,$Y"
[ "$WIDTH" -eq 697 ] || fail "a) zoom 2 does not fit 1280 x 800, yet the window is $WIDTH wide"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
  fail "a) the window is not whole on the screen: $WIDTH x $HEIGHT at $X,$Y"
said=$(grep -c "zoom 2 does not fit" "$dir/reader.log" || true)
[ "$said" -eq 1 ] || fail "a) the fallback was said $said times: $(cat "$dir/reader.log")"

# --- b) full screen and back, five times ------------------------------------------------
screen_x=$((X + 300)) screen_y=$((Y + 200))
xdotool mousemove "$screen_x" "$screen_y" click 1  # past the first page
sleep 1
normal_x=$X normal_y=$Y
normal_frame=$(frame_origin)
import -window root "$shots/window_manager_before.png"
for round in 1 2 3 4 5; do
  geometry
  choose_screen_mode "$X" "$Y" 3  # 中
  geometry
  [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 800 ] ||
    fail "b) round $round: full screen is $WIDTH x $HEIGHT at $X,$Y"
  xdotool mousemove 640 1
  sleep 0.2
  xdotool mousemove 641 0
  sleep 0.5
  choose_screen_mode 0 1 1  # 通常画面
  # The window manager takes the window out of full screen in its own time
  # (longer on a busy machine): up to three seconds to settle.
  for i in $(seq 30); do
    geometry
    [ "$X" -eq "$normal_x" ] && [ "$Y" -eq "$normal_y" ] && break
    sleep 0.1
  done
  frame=$(frame_origin)
  echo "b) round $round: back at $X,$Y (frame at $frame), $WIDTH x $HEIGHT"
  [ "$WIDTH" -eq 697 ] && [ "$X" -eq "$normal_x" ] && [ "$Y" -eq "$normal_y" ] && [ "$frame" = "$normal_frame" ] ||
    fail "b) round $round: the window came back at $X,$Y (frame $frame), expected $normal_x,$normal_y (frame $normal_frame)"
done
import -window root "$shots/window_manager_after.png"

# --- c) a refused item says why ---------------------------------------------------------
kill "$reader_pid"
wait "$reader_pid" 2>/dev/null || true
start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "c) no window: $(cat "$dir/reader.log")"
sleep 1
geometry
menu_h=$((HEIGHT - 469))
# The bottom left of the screen, where the status line shows.
status="300x22+$((X + 2))+$((Y + HEIGHT - 26))"
shot="$shots/window_manager_status.png"
import -window root "$shot"
before=$(dark_pixels "$shot" "$status")
# しおり (the first caption) → しおりをはさむ (its first item).
xdotool mousemove $((X + 25)) $((Y + 9)) click 1
sleep 0.5
xdotool mousemove $((X + 60)) $((Y + menu_h + 12)) click 1
sleep 0.5
import -window root "$shot"
after=$(dark_pixels "$shot" "$status")
echo "c) status line: $before dark pixels before, $after after the refused item; screenshot $shot"
[ "$after" -gt $((before + 1500)) ] || fail "c) no status line after a refused item ($before -> $after dark pixels)"
sleep 5
import -window root "$shots/window_manager_status_gone.png"
gone=$(dark_pixels "$shots/window_manager_status_gone.png" "$status")
[ "$gone" -le $((before + 100)) ] || fail "c) the status line stays ($gone dark pixels)"
kill "$reader_pid"
echo "PASS"
