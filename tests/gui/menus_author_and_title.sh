#!/usr/bin/env bash
# End to end, a short companion of menus_and_popup.sh for two states its
# rounds do not reach:
#   a) author mode (--author): ファイル (which does nothing once a story
#      is loaded), the bar's menus, the submenus of 設定, the popup and the
#      check window; started without a scenario, ファイル's file chooser
#      opened and cancelled;
#   b) the bookmark screen opened at the title by ":dl" (しおりから): the
#      bar's menus and 設定's submenus over it, then a slot loaded.
# The reader must never crash, show a box nobody asked for or end early; the
# quit item ends it with exit status 0 and the read marks saved.
# Usage: menus_author_and_title.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

dir=$(make_folder story sn "メニューの試験" "作者" 0 0 1 grey.bmp 1 - - - - \
  ":gc1" ":p1,0" "題名の頁です。" ":hf2,はじめから,3,しおりから,1" ":dl" ":hf1,はじめから,1" \
  ":dn" ":@" ":dp" ":p1,0" "一頁目です。@" "二頁目です。@" "三頁目です。@" ":e")
convert -size 700x480 xc:'#606060' "bmp3:$dir/tova_data/grey.bmp"
convert -size 705x472 "xc:rgb(20,120,40)" "bmp3:$dir/tova_data/siori.dat"
convert -size 705x472 "xc:rgb(20,40,120)" "bmp3:$dir/tova_data/siori2.dat"
text="$dir/text.txt"
where=start

# Fails unless the reader runs and shows no box.
well() {
  kill -0 "$reader_pid" 2>/dev/null || {
    no_crash_report "$dir" "$where"
    fail "$where: the reader ended: $(tail -n 20 "$dir/reader.log")"
  }
  local boxes
  # The check window, once the author opened it, stays beside the reader.
  boxes=$(open_boxes | grep -v ' チェック$' || true)
  [ -z "$boxes" ] || fail "$where: a box nobody asked for: ${boxes#* }"
}
# Runs "$@" and waits up to 5 s for a menu that was not open before; sets
# mx my mw mh to its place.
menu_after() {
  local before i line
  before=$(open_menus | cut -d' ' -f1)
  "$@"
  for i in $(seq 100); do
    line=$(open_menus | awk -v old="$before" 'BEGIN { split(old, o, "\n"); for (k in o) seen[o[k]] = 1 } !($1 in seen) { print; exit }')
    if [ -n "$line" ]; then
      read -r _ mx my mw mh <<<"$line"
      return 0
    fi
    sleep 0.05
  done
  fail "$where: no menu opened"
}
# Item $1 of the $2 of the menu opened last.
item() { xdotool mousemove $((mx + mw / 2)) $((my + (2 * $1 - 1) * mh / (2 * $2))) click 1; }
shut_menus() {
  local i
  for i in $(seq 20); do
    [ -z "$(open_menus)" ] && { xdotool key Escape; return 0; }
    xdotool key Escape
    sleep 0.05
  done
  fail "$where: the menus do not close"
}
caption() { xdotool mousemove "${captions[$1]}" "$bar_y" click 1; }
at_screen() { xdotool mousemove "$screen_x" "$screen_y" click "$1"; }
# Answers the box titled $1 with the key $2 and gives the main window the keys back.
reply() {
  local box i
  box=$(wait_box "$1") || fail "$where: no box titled $1"
  for i in $(seq 100); do
    ((i % 20 == 1)) && { xdotool key --window "$box" "$2" 2>/dev/null || true; }
    open_boxes | grep -q "^$box " || break
    sleep 0.05
  done
  kill -0 "$reader_pid" 2>/dev/null || return 0
  xdotool mousemove "$screen_x" "$screen_y"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key Escape
}
# Every menu of the bar whose caption is given opened and shut; 設定 (the
# last one given) with its four submenus.
all_menus() {
  local c i
  for c in "$@"; do
    menu_after caption "$c"
    if [ "$c" = "${*: -1}" ]; then
      local x0=$mx y0=$my w0=$mw h0=$mh
      for i in 1 2 3 4; do
        mx=$x0 my=$y0 mw=$w0 mh=$h0
        menu_after item "$i" 6
      done
    fi
    shut_menus
    well
  done
}
open_window() {
  start_reader "$dir" --text-out "$text" "$@"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "$where: no window: $(cat "$dir/reader.log")"
  screen_geometry "$win"
  screen_x=$((X + WIDTH / 2))
  screen_y=$((Y + menu_h + 150))
  wait_text "$text" "題名の頁です。" || fail "$where: the title was not shown"
  find_captions "$win"
  # Without a window manager the keys (and with them the bar) go to the
  # window only when it is given them.
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key Escape
}
quit_reader() {
  caption "$1"
  reply "終了確認" Return
  wait_exit "$reader_pid" 30 || fail "$where: the reader still runs after 終了"
  no_crash_report "$dir" "$where"
  [ "$exit_status" -eq 0 ] || fail "$where: exit status $exit_status: $(tail -n 20 "$dir/reader.log")"
  [ "$(stat -c %s "$dir/tova_data/Rech.dat")" -eq 25001 ] || fail "$where: no read marks saved"
}

# ファイル (caption 0 in author mode) opens the file chooser while no story
# is loaded; Escape cancels it.
chooser_cancelled() {
  local i box=
  caption 0
  for i in $(seq 100); do
    box=$(open_boxes | head -n1 | cut -d' ' -f1)
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "$where: ファイル opened no file chooser"
  for i in $(seq 100); do
    ((i % 20 == 1)) && { xdotool key --window "$box" Escape 2>/dev/null || true; }
    [ -z "$(open_boxes)" ] && break
    sleep 0.05
  done
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  well
}

# --- a) author mode --------------------------------------------------------------------------
where="author mode"
open_window --author
# ファイル first, the check button at the bar's right end.
((${#captions[@]} == 8)) || fail "$where: expected 8 captions (ファイル first, check last), found ${#captions[@]}"
caption 0  # ファイル: nothing, a story is loaded
sleep 0.3
well
all_menus 1 4  # しおり, 設定
at_screen 1  # the title's choice
sleep 0.6
press 1
wait_text "$text" "一頁目です。" || fail "$where: the story did not start"
# A click that falls in the reader's pacing gate is rightly ignored: again.
for i in 1 2 3 4 5; do
  at_screen 1
  wait_text "$text" "二頁目です。" 2 && break
  ((i < 5)) || fail "$where: page 2 did not come"
done
where="author mode, page 2"
all_menus 1 4
menu_after at_screen 3  # the popup
shut_menus
well
# The check button at the bar's right end opens the window チェック beside the reader.
caption 7
check_win=$(wait_window '^チェック$') || fail "$where: the check window did not open"
well
# Clicks on the check window's pictures go to no story surface (a click
# there once ended the reader).
eval "$(xdotool getwindowgeometry --shell "$check_win" | sed 's/^/C/')"
for b in 1 3 1; do
  xdotool mousemove $((CX + CWIDTH / 2)) $((CY + CHEIGHT / 2)) click "$b"
  sleep 0.3
done
well
# Moved off the reading screen (no window manager here to place it).
xdotool windowmove "$check_win" 0 $((Y + HEIGHT + 10))
sleep 0.3
import -window root "$shots/menus_author.png"
# Saved in slot 1 from the popup, for b).
menu_after at_screen 3
item 1 5
sleep 0.5
xdotool mousemove $((X + 102)) $((Y + menu_h + 48)) click 1
reply "しおりをはさむ" Return
[ -s "$dir/tova_data/save1.dat" ] || fail "$where: save1.dat was not written"
well
quit_reader 6
echo "author mode: the bar's menus, 設定's submenus, the popup and the check window; quit with status 0"

where="author mode without a scenario"
mv "$dir/tova_data/tovalune.dat" "$work/kept.dat"
start_reader "$dir" --author
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "$where: no window: $(cat "$dir/reader.log")"
screen_geometry "$win"
screen_x=$((X + WIDTH / 2))
screen_y=$((Y + menu_h + 150))
sleep 1
find_captions "$win"
chooser_cancelled
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "$where: the reader did not end on TERM"
[ "$exit_status" -eq 0 ] || fail "$where: exit status $exit_status: $(tail -n 20 "$dir/reader.log")"
mv "$work/kept.dat" "$dir/tova_data/tovalune.dat"
echo "author mode without a scenario: ファイル's file chooser opened and cancelled"

# --- b) the bookmark screen opened at the title by ":dl" ------------------------------------------
where="title's bookmark screen"
open_window
((${#captions[@]} == 6)) || fail "$where: expected 6 captions, found ${#captions[@]}"
at_screen 1
sleep 0.6
press 2  # しおりから
sleep 1
import -window root "$shots/menus_title_bookmarks.png"
g=$(convert "$shots/menus_title_bookmarks.png" -crop "100x40+$((sx + 560))+$((sy + 400))" +repage -format '%[fx:mean.g]' info:)
at_least "$g" 0.4 || fail "$where: the bookmark screen did not open at the title (green $g)"
all_menus 0 3  # しおり, 設定
shown_before=$(grep -c "二頁目です。" "$text" || true)
xdotool mousemove $((sx + 100)) $((sy + 46)) click 1  # slot 1: loaded, no question at the title
for i in $(seq 100); do
  (($(grep -c "二頁目です。" "$text" || true) > shown_before)) && break
  ((i < 100)) || fail "$where: slot 1 did not load page 2"
  sleep 0.05
done
well
quit_reader 5
echo "title's bookmark screen: the bar's menus over it, a slot loaded; quit with status 0"
echo "PASS"
