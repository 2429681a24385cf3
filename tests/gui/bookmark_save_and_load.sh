#!/usr/bin/env bash
# End to end: a bookmark survives a restart. In a real window under an Xvfb
# of its own: read a small story to page 3, save in slot 2 through the menu
# "しおり" > "しおりをはさむ" and the question, end the program, start it
# again, pick "しおりから" at the title (offered once a bookmark exists),
# load slot 2 on the bookmark screen, and check on a screenshot that page 3's
# text stands over page 3's picture. Screenshots are kept in <build>/Testing/.
# Usage: bookmark_save_and_load.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

dir=$(make_folder story sn "しおりの試験" "作者" 0 0 2 red.bmp blue.bmp 1 - - - - \
  ":df" ":dc1" ":ag19,3" ":hf2,はじめから,3,しおりから,1" ":dl" ":hf1,はじめから,1" \
  ":dn" ":@" ":dp" ":p1,0" "一頁目。@" ":p2,0" "二頁目。@" "三頁目の文です。" "まだ三頁目。@" "四頁目。@" ":e")
convert -size 700x480 "xc:rgb(200,30,30)" "BMP3:$dir/tova_data/red.bmp"
convert -size 700x480 "xc:rgb(30,40,200)" "BMP3:$dir/tova_data/blue.bmp"
convert -size 705x472 "xc:rgb(20,120,40)" "BMP3:$dir/tova_data/siori.dat"

# Channel means (0..1) of a part of a screenshot: "r g b".
rgb_of() { convert "$1" -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:; }
# Bright pixels (above 80 %) in a part of a screenshot: the letters.
bright_pixels() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 80% -format '%[fx:round(mean*w*h)]' info:
}

open_reader() {
  start_reader "$dir"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"
  # The text screen (and the bookmark screen over it) inside its border.
  screen_geometry "$win"
  sleep 1
}
key() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key "$1"
  sleep 0.8
}
click_at() {
  xdotool mousemove "$1" "$2" click "${3:-1}"
  sleep 0.8
}

# --- first run: read to page 3 and save in slot 2 ------------------------------------
open_reader
key 1                               # the title's one choice: はじめから
click_at $((sx + 300)) $((sy + 200))  # page 2
click_at $((sx + 300)) $((sy + 200))  # page 3
click_at $((X + 25)) $((Y + menu_h / 2))  # the menu しおり
import -window root "$shots/bookmark_menu.png"
click_at $((X + 50)) $((Y + menu_h + 12))  # しおりをはさむ
import -window root "$shots/bookmark_save_screen.png"
read -r r g b <<<"$(rgb_of "$shots/bookmark_save_screen.png" "100x40+$((sx + 600))+$((sy + 400))")"
at_least "$g" 0.4 || fail "the save screen's background is not there (rgb $r $g $b)"
# The screen lies inside the text screen's frame: its light bottom and right
# edges stay in view.
edges="$(mean_of "$shots/bookmark_save_screen.png" "600x1+$((X + 30))+$((Y + menu_h + 466))") $(mean_of "$shots/bookmark_save_screen.png" "1x400+$((X + 696))+$((Y + menu_h + 30))")"
read -r bottom right <<<"$edges"
at_least "$bottom" 0.6 && at_least "$right" 0.6 ||
  fail "the bookmark screen covers the text screen's frame (bottom edge $bottom, right edge $right)"
click_at $((sx + 100)) $((sy + 138))  # slot 2 (69..138 points)
box=$(wait_window '^しおりをはさむ$') || true
[ -n "$box" ] || fail "no question titled しおりをはさむ: $(cat "$dir/reader.log")"
xdotool key --window "$box" Return 2>/dev/null || true
sleep 1
[ -s "$dir/tova_data/save2.dat" ] || fail "save2.dat was not written"
[ -s "$dir/tova_data/save2.bmp" ] || fail "save2.bmp was not written"
ls -A "$dir/tova_data" | grep -q tmp && fail "a temporary file was left: $(ls -A "$dir/tova_data")"
iconv -f CP932 -t UTF-8 "$dir/tova_data/save2.dat" | sed -n 2p | grep -q '三頁目の文です。' ||
  fail "the bookmark's excerpt is not page 3's first line"
echo "saved: $(iconv -f CP932 -t UTF-8 "$dir/tova_data/save2.dat" | sed -n '1,2p;5p' | tr -d '\r' | paste -sd' ')"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the reader did not end on TERM"

# --- second run: load slot 2 from the title ---------------------------------------------
open_reader
key 2                               # しおりから: the title's load screen
import -window root "$shots/bookmark_load_screen.png"
read -r r g b <<<"$(rgb_of "$shots/bookmark_load_screen.png" "100x40+$((sx + 600))+$((sy + 400))")"
at_least "$g" 0.4 || fail "the load screen did not open at the title (rgb $r $g $b)"
click_at $((sx + 100)) $((sy + 138))  # slot 2: no question at the title
shot="$shots/bookmark_loaded.png"
import -window root "$shot"
read -r r g b <<<"$(rgb_of "$shot" "100x40+$((sx + 550))+$((sy + 400))")"
letters=$(bright_pixels "$shot" "400x24+$((sx + 4))+$((sy + 8))")
echo "loaded: picture rgb $r $g $b; $letters bright pixels in the first row; screenshot $shot"
at_least "$b" 0.6 && at_most "$r" 0.3 || fail "page 3's picture (blue) is not shown (rgb $r $g $b)"
at_least "$letters" 80 || fail "page 3's first line is not drawn ($letters bright pixels)"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the reader did not end on TERM"
echo "PASS"
