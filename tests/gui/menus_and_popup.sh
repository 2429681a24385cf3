#!/usr/bin/env bash
# End to end: every menu item and the popup menu, used again and again in the
# real window, in each state a story goes through:
#   title -> reading -> read-back -> hidden text -> back to the title ->
#   fast-forward -> quit through the menu.
# In each state every item of the bar is chosen (submenus through the
# keyboard, boxes answered with Escape), and from the second page on the popup
# is opened many times and each of its items used. The reader must never
# crash, write a sanitizer report (checked build) or stop; the quit item ends
# it with exit status 0 and the read marks saved.
# Usage: menus_and_popup.sh <path of tovalune>
set -euo pipefail

READER_TIME_LIMIT=900
source "$(dirname "$0")/lib.sh"

header=(sn "テスト用の物語" "作者" 0 0 0 1 - - - -)
body=(":k第一章")
for i in $(seq 2 9); do body+=(":　準備の行 $i"); done
body+=(":　この十行目は、タイトルに戻ると題名への飛び先に置き換わる。" ":gc492" "題名の頁です。@" ":dn")
for p in 一 二 三 四 五 六 七 八 九 十; do
  body+=("${p}ページ目の一行目です。" "${p}ページ目の二行目です。@")
done
body+=(":gr492")
dir=$(make_folder story "${header[@]}" "${body[@]}")
start_reader "$dir"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"

steps=0
alive() {
  kill -0 "$reader_pid" 2>/dev/null || {
    no_crash_report "$dir" "$1"
    fail "$1: the reader ended: $(tail -n 20 "$dir/reader.log")"
  }
}

# The window's place and the centres of the captions on its menu bar, found
# on a screenshot: runs of columns with dark pixels, apart by 8 or more.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  menu_h=$((HEIGHT - 469))
  local shot="$work/bar.png"
  import -window root "$shot"
  cp "$shot" "$shots/menus_bar_last.png"
  mapfile -t captions < <(convert "$shot" -crop "${WIDTH}x$((menu_h - 2))+$X+$Y" +repage -colorspace Gray \
    -threshold 60% -negate -scale "${WIDTH}x1!" -depth 8 txt:- |
    awk -v x0="$X" '
      # Columns darker than the strip'"'"'s plainest column hold a caption.
      NR > 1 { c = $1 + 0; sub(/.*gray\(/, ""); v[c] = $0 + 0; if (NR == 2 || v[c] < min) min = v[c]; w = c + 1 }
      END {
        for (c = 0; c < w; c++) {
          if (v[c] <= min + 8) continue
          if (n == 0 || c - last >= 8) { if (n) print x0 + int((first + last) / 2); first = c; n++ }
          last = c
        }
        if (n) print x0 + int((first + last) / 2)
      }')
  [ "${#captions[@]}" -eq 6 ] || fail "expected 6 captions on the menu bar, found ${#captions[@]}"
  bar_y=$((Y + menu_h / 2))
  screen_x=$((X + WIDTH / 2))
  screen_y=$((Y + menu_h + 150))
}

# Boxes the last action opened: each answered with Escape (No, Cancel, or
# OK for a box with one button), until none is left.
answer_boxes() {
  local i w name
  for i in $(seq 20); do
    local open=()
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$w" -eq "$root_id" ] || [ "$w" -eq "$win" ] && continue
      name=$(xdotool getwindowname "$w" 2>/dev/null || true)
      [ -n "$name" ] && open+=("$w")
    done
    ((${#open[@]})) || return 0
    for w in "${open[@]}"; do xdotool key --window "$w" Escape 2>/dev/null || true; done
    sleep 0.2
  done
  fail "boxes keep opening"
}

# After each action: a moment for the reader, boxes answered, still alive.
settle() {
  sleep "${SETTLE:-0.25}"
  answer_boxes
  alive "$1"
  steps=$((steps + 1))
}

# Waits until a menu is drawn at x, y (a light patch over the dark screen).
wait_menu_at() {
  local i shot="$work/menu.png"
  for i in $(seq 30); do
    import -window root -crop "30x12+$1+$2" +repage "$shot" 2>/dev/null || true
    at_least "$(mean_of "$shot" 30x12+0+0 2>/dev/null || echo 0)" 0.5 && return 0
    sleep 0.1
  done
  return 1
}
# Opens the menu under caption $1 (0..5): fails when it does not open (a
# disabled menu, in the fast-forward). A leaf item at the top is chosen at
# once instead, so there is nothing to wait for.
click_caption() {
  xdotool mousemove "${captions[$1]}" "$bar_y" click 1
  case $1 in
    0 | 3) wait_menu_at "$((captions[$1] - 10))" "$((Y + menu_h + 8))" ;;
  esac
}
open_popup() {
  xdotool mousemove "$screen_x" "$screen_y" click 3
  wait_menu_at "$((screen_x + 10))" "$((screen_y + 8))"
}
keys() {
  local k
  for k in "$@"; do xdotool key "$k"; done
}
down_times() {
  local n
  for n in $(seq "$1"); do xdotool key Down; done
}

# From full screen back to the window: the menu bar comes when the mouse
# touches the top edge; 設定 (at x $1) → 全画面化 → 通常画面.
back_to_window() {
  xdotool mousemove "$1" 0
  sleep 0.5
  xdotool mousemove "$1" $((menu_h / 2)) click 1
  if wait_menu_at "$(($1 - 10))" "$((menu_h + 8))"; then
    down_times 2
    keys Right Return
  fi
}

# Every item of the bar once.
walk_menus() {
  local state=$1 i j
  geometry
  # しおり: its three items (the title question answered No).
  for i in 1 2 3; do
    if click_caption 0; then
      down_times "$i"
      keys Return
    fi
    settle "$state: しおり item $i"
  done
  # 既読文章の早送り, 文字を消す twice (hide, show).
  click_caption 1
  settle "$state: 既読文章の早送り"
  click_caption 2
  settle "$state: 文字を消す"
  click_caption 2
  settle "$state: 文字を表す"
  # 設定 → 文章速度: 高速, then 通常.
  for j in 1 0; do
    if click_caption 3; then
      down_times 1
      keys Right
      down_times "$j"
      keys Return
    fi
    settle "$state: 設定, 文章速度 item $j"
  done
  # 設定 → 全画面化: each full-screen mode, and from there back to the window
  # through the menu bar that comes to the top edge: 通常画面.
  local bar_x=$((captions[3] - X))
  for j in 0 1 2 3; do
    if click_caption 3; then
      down_times 2
      keys Right
      down_times "$j"
      keys Return
    fi
    settle "$state: 設定, 全画面化 item $j"
    if ((j > 0)); then
      import -window root "$shots/menus_fullscreen_$j.png"
      back_to_window "$bar_x"
      settle "$state: 全画面化 item $j, back to the window"
    fi
    geometry
  done
  # バージョン情報 (the box closed), 終了 (cancelled).
  click_caption 4
  settle "$state: バージョン情報"
  click_caption 5
  settle "$state: 終了 (cancelled)"
  # A click back on the screen (shows hidden text, reads on).
  xdotool mousemove "$screen_x" "$screen_y" click 1
  settle "$state: click"
}

# The popup: opened and closed many times, then each item used; hiding the
# text from the popup and showing it again in between.
walk_popup() {
  local state=$1 i round
  geometry
  for round in $(seq 8); do
    open_popup || fail "$state: popup $round did not open"
    keys Escape
    settle "$state: popup $round closed"
    # Hide (keypad decimal) and show (a key) between showings.
    keys KP_Decimal
    settle "$state: text hidden after popup $round"
    keys space
    settle "$state: text shown after popup $round"
  done
  for i in 1 2 3 4 5 4 3; do
    open_popup || fail "$state: popup for item $i did not open"
    down_times "$i"
    keys Return
    settle "$state: popup item $i"
    # Whatever the item did (hid the text, went back a page, ran on),
    # a key or Enter brings the reading back.
    keys space
    settle "$state: after popup item $i"
    keys Return
    settle "$state: Enter after popup item $i"
  done
}

read_on() {
  local n
  for n in $(seq "$1"); do
    xdotool mousemove "$screen_x" "$screen_y" click 1
    settle "$2: reading on"
  done
}

geometry
import -window root "$shots/menus_title.png"
walk_menus title
xdotool mousemove "$screen_x" "$screen_y" click 3
settle "title: right click"

read_on 3 reading
walk_menus reading
walk_popup reading
import -window root "$shots/menus_reading.png"

keys KP_Subtract
settle "read-back: entered"
import -window root "$shots/menus_readback.png"
walk_menus read-back
keys KP_Subtract
settle "read-back: a page further back"
xdotool mousemove "$screen_x" "$screen_y" click 3
settle "read-back: right click"
keys Return
settle "read-back: back to the page"

keys KP_Decimal
settle "hidden text: hidden"
import -window root "$shots/menus_hidden.png"
walk_menus hidden

# Back to the title (the question answered Yes), read again from the first
# page, then fast-forward over what was read and use the menus meanwhile.
geometry
click_caption 0 || fail "back to the title: the menu did not open"
down_times 3
keys Return
sleep 0.5
box=$(wait_window '^タイトルに戻る$') || true
[ -n "$box" ] || fail "back to the title: no question"
xdotool key --window "$box" Return 2>/dev/null || true
settle "back to the title"
read_on 2 "second reading"
keys KP_0
sleep 0.05
import -window root "$shots/menus_fastforward.png"
walk_menus fast-forward
walk_popup "after fast-forward"

# Quit through the menu: exit status 0, read marks saved.
geometry
click_caption 5
box=$(wait_window '^終了確認$') || true
[ -n "$box" ] || fail "quit: no question"
xdotool key --window "$box" Return 2>/dev/null || true
wait_exit "$reader_pid" 60 || fail "quit: the reader still runs"
no_crash_report "$dir" quit
echo "$steps actions in five states; exit status $exit_status"
[ "$exit_status" -eq 0 ] || fail "quit: exit status $exit_status: $(tail -n 20 "$dir/reader.log")"
[ -s "$dir/tova_data/Rech.dat" ] || fail "quit: no read marks saved"
echo "PASS"
