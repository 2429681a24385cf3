#!/usr/bin/env bash
# End to end: the reader's comforts in the real window under an Xvfb of its
# own, with the text hook telling what the reader has shown:
#   a) the waiting sign (switched on in the settings file) blinks after the
#      last letter on the screen, and the page image a save writes holds
#      none of it; the mode label shows while the auto mode runs;
#   b) H opens the history over the darkened screen with the lines read, and
#      Escape closes it;
#   c) F5 saves the quick slot (qsave.dat, qsave.bmp), the story reads on, F9
#      asks and, answered yes, reads from the saved page again;
#   d) on the bookmark screen, the pointer on a filled row shows its page
#      image beside the list;
#   e) a reader started with screen_mode=800 in its settings opens in full
#      screen.
# Screenshots are kept in <build>/Testing/comforts_*.png.
# Usage: comforts.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "テスト用の物語" "作者" 0 0 0 1 - - - -)
body=(":gc1" ":dn")
for p in $(seq 6); do body+=("${p}頁、一つ目の文。二つ目の文。" "${p}頁の終わり。@"); done
body+=(":e")
dir=$(make_folder comforts "${header[@]}" "${body[@]}")
text="$dir/text.txt"
convert -size 705x472 "xc:rgb(20,120,40)" "BMP3:$dir/tova_data/siori.dat"
mkdir -p "$XDG_CONFIG_HOME/tovalune"
printf 'wait_mark=1\nzoom=1\n' >"$XDG_CONFIG_HOME/tovalune/settings.conf"

lines() { wc -l <"$text" 2>/dev/null || echo 0; }
wait_lines() {
  local i
  for i in $(seq 100); do
    [ "$(lines)" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# Return to the box $1, typed as on the keyboard (a key sent to the box's
# window alone leaves its release to the next menu or box, which takes it).
answer_yes() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key Return
}
# A left click on the screen, past the step's pacing and the page end's hold.
read_on() {
  xdotool mousemove "$screen_x" "$screen_y" click 1
  sleep 0.6
}

start_reader "$dir" --text-out "$text"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"
screen_geometry "$win"
screen_x=$((sx + 300)) screen_y=$((sy + 200))
area="690x455+$sx+$sy"
# The hook tells a row once it is whole: page 1's first row waits after its
# first sentence, so nothing is told yet.
sleep 1.5

# --- a) the waiting sign and the mode label ----------------------------------------------
# Page 1 stops after its first sentence: the sign blinks after it (half a
# second on, half off). Of shots a quarter of a second apart, some differ
# from the first, and only where the sign is.
import -window root "$work/sign1.png"
cp "$work/sign1.png" "$shots/comforts_waiting_sign.png"
diff_px=0
for i in 2 3 4 5; do
  sleep 0.25
  import -window root "$work/sign$i.png"
  d=$(compare -metric AE -crop "$area" "$work/sign1.png" "$work/sign$i.png" null: 2>&1 || true)
  at_least "$diff_px" "$d" || diff_px=$d
done
at_least "$diff_px" 10 || fail "a) no blinking sign on the screen ($diff_px pixels differ)"
at_most "$diff_px" 2000 || fail "a) more than a small sign blinks ($diff_px pixels differ)"
echo "a) the waiting sign blinks: $diff_px pixels"

# --- b) the history ------------------------------------------------------------------------
read_on
read_on
read_on  # page 2, its first sentence (its row not yet whole)
wait_lines 2 || fail "b) the story did not read on: $(cat "$text")"
import -window root "$work/b0.png"
before=$(mean_of "$work/b0.png" "$area")
press h
sleep 0.6
import -window root "$work/history.png"
cp "$work/history.png" "$shots/comforts_history.png"
during=$(mean_of "$work/history.png" "$area")
# The story's screen is black but for a line: the history's framed list of
# lines makes it brighter.
at_least "$during" "$(awk -v b="$before" 'BEGIN { print b + 0.005 }')" ||
  fail "b) H did not show the history ($before -> $during; comforts_history.png)"
press Escape
sleep 0.5
import -window root "$work/b1.png"
after=$(mean_of "$work/b1.png" "$area")
at_most "$after" "$(awk -v b="$before" 'BEGIN { print b + 0.002 }')" ||
  fail "b) Escape did not close the history ($before -> $after)"
echo "b) the history opened over the screen ($before -> $during) and closed ($after)"

# --- c) quick save, read on, quick load ----------------------------------------------------
saved_lines=$(lines)
press F5
for i in $(seq 40); do [ -f "$dir/tova_data/qsave.bmp" ] && break; sleep 0.05; done
[ -f "$dir/tova_data/qsave.dat" ] && [ -f "$dir/tova_data/qsave.bmp" ] || fail "c) F5 wrote no quick slot"
sleep 0.3
import -window root "$shots/comforts_quick_saved.png"
# The page image is the page's black background: the notice and the sign
# on the screen are not in it.
bright=$(convert "$dir/tova_data/qsave.bmp" -colorspace Gray -threshold 50% -format '%[fx:round(mean*w*h)]' info:)
[ "$bright" -eq 0 ] || fail "c) the quick slot's page image holds $bright bright pixels (a sign or a notice)"
read_on
read_on
read_on
wait_lines $((saved_lines + 2)) || fail "c) the story did not read on after the quick save"
press F9
box=$(wait_box "クイックロード" 5) || fail "c) F9 asked nothing"
import -window root "$shots/comforts_quick_load_question.png"
# A key that comes before the box takes keys is lost: again every second
# until the box is gone.
for i in $(seq 100); do
  ((i % 20 == 1)) && answer_yes "$box"
  open_boxes | grep -q "^$box " || break
  sleep 0.05
done
! open_boxes | grep -q "^$box " || fail "c) the question does not close"
# Page 2 again, at its first sentence: a click makes its first row whole.
sleep 0.6
loaded_lines=$(lines)
read_on
wait_lines $((loaded_lines + 1)) || true
told=$(tail -n 1 "$text")
[ "$told" = "2頁、一つ目の文。二つ目の文。" ] || fail "c) the quick load did not read from page 2 again: last line $told"
import -window root "$shots/comforts_quick_loaded.png"
echo "c) F5 saved the quick slot; after reading on, F9 read page 2 again"

# --- d) a bookmark's preview beside the bookmark screen's list ------------------------------
# Item $1 of the popup's five (right button on the screen).
popup_item() {
  local id="" x y w h i
  for i in $(seq 120); do
    # A click the reader takes inside its pacing is lost: again every 2 s.
    ((i % 40 == 1)) && xdotool mousemove "$screen_x" "$screen_y" click 3
    read -r id x y w h < <(open_menus | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "${id:-}" ] || fail "d) the popup did not open"
  xdotool mousemove $((x + w / 2)) $((y + (2 * $1 - 1) * h / 10)) click 1
  sleep 0.5
}
sleep 0.6
popup_item 1  # しおりをはさむ
import -window root "$work/d0.png"
xdotool mousemove $((sx + 100)) $((sy + 46)) click 1  # slot 1
box=$(wait_box "しおりをはさむ" 5) || { cp "$work/d0.png" "$shots/comforts_no_question.png"; fail "d) saving slot 1 asked nothing (comforts_no_question.png)"; }
for i in $(seq 100); do
  ((i % 20 == 1)) && answer_yes "$box"
  open_boxes | grep -q "^$box " || break
  sleep 0.05
done
for i in $(seq 40); do [ -f "$dir/tova_data/save1.bmp" ] && break; sleep 0.05; done
[ -f "$dir/tova_data/save1.bmp" ] || fail "d) slot 1 was not saved"
sleep 0.6
popup_item 2  # しおりをはさんだ所から読む
# The preview's place: right of the list, under the ribbon (points 430, 280,
# 84 x 63: pixels 573, 373, 112 x 84), framed in white.
preview_area="120x92+$((sx + 569))+$((sy + 369))"
xdotool mousemove $((sx + 100)) $((sy + 230))  # row 3: empty
sleep 0.5
import -window root "$work/no_preview.png"
xdotool mousemove $((sx + 100)) $((sy + 46))  # row 1: slot 1
sleep 0.5
import -window root "$work/preview.png"
cp "$work/preview.png" "$shots/comforts_bookmark_preview.png"
frame_without=$(convert "$work/no_preview.png" -crop "$preview_area" +repage -colorspace Gray -threshold 75% -format '%[fx:round(mean*w*h)]' info:)
frame_with=$(convert "$work/preview.png" -crop "$preview_area" +repage -colorspace Gray -threshold 75% -format '%[fx:round(mean*w*h)]' info:)
at_least "$frame_with" $((frame_without + 200)) ||
  fail "d) no preview beside the list ($frame_without -> $frame_with white pixels; comforts_bookmark_preview.png)"
xdotool click 3  # the right button closes the screen
sleep 0.6
echo "d) the preview of slot 1 showed beside the list ($frame_without -> $frame_with white pixels)"

# The auto mode's label, last: it reads on by itself.
press a
sleep 0.3
import -window root "$shots/comforts_mode_label.png"
press a
# The text hook told the story's text only.
! grep -qE 'オート|クイック' "$text" || fail "the text hook holds a label or a notice: $(cat "$text")"
no_crash_report "$dir" "the walk"

# --- e) the screen mode and speed come back at the next start ------------------------------
# Quit with Shift+Esc held; the settings say 中 and 高速, as 設定 writes them.
xdotool mousemove "$screen_x" "$screen_y"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool keydown shift keydown Escape
wait_exit "$reader_pid" 10 || fail "e) Shift+Esc did not close the reader"
xdotool keyup Escape keyup shift
printf 'speed=fast\nscreen_mode=800\nzoom=1\n' >"$XDG_CONFIG_HOME/tovalune/settings.conf"
start_reader "$dir" --text-out "$text"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "e) no window at the second start: $(cat "$dir/reader.log")"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq "$screen_w" ] && [ "$HEIGHT" -eq "$screen_h" ] ||
  fail "e) the second start is not in full screen: $WIDTH x $HEIGHT at $X,$Y"
import -window root "$shots/comforts_started_full_screen.png"
# No empty menu bar over the picture: it shows only at the top edge.
top=$(mean_of "$shots/comforts_started_full_screen.png" "${screen_w}x15+0+2")
at_most "$top" 0.2 || fail "e) a menu bar lies over the top of the full screen (brightness $top)"
no_crash_report "$dir" "the second start"
echo "e) the second start opened in full screen ($WIDTH x $HEIGHT), as the settings file said"
echo "the comforts: all as expected"
