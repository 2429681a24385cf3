#!/usr/bin/env bash
# End to end: SIGTERM, SIGHUP and SIGINT to the real reader in the middle of
# what the player is doing close it as its quit item does, without asking:
#   a) the bookmark screen open (しおり → しおりをはさむ);
#   b) the save question open over it;
#   c) a save answered, the signal close behind the answer;
#   d) full screen (設定 → 全画面化 → 中);
#   e) a dissolve between two pictures.
# Each ends with exit status 0, the read marks saved (Rech.dat of 25,001
# bytes, the lines read marked), no temporary file or journal left and no
# bookmark half written: slot 2 is either not there or whole (both files, the
# state's excerpt a line of the page saved).
# Usage: signals_in_states.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "合図の試験" "作者" 0 0 2 red.bmp blue.bmp 1 - - - -)
body=(":dn" ":p1,0" "一頁目。@" "二頁目の文。@" ":p2,4" "三頁目。@" "四頁目。@" ":e")

marked() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | grep -c '^1$' || true; }

open_reader() {
  dir=$(make_folder "$1" "${header[@]}" "${body[@]}")
  convert -size 700x480 "xc:rgb(200,30,30)" "BMP3:$dir/tova_data/red.bmp"
  convert -size 700x480 "xc:rgb(30,40,200)" "BMP3:$dir/tova_data/blue.bmp"
  # Each reader starts as a new player's: the full-screen mode a reader
  # closed in would be the next one's start.
  rm -f "$XDG_CONFIG_HOME/tovalune/settings.conf"
  start_reader "$dir"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "$1: no window: $(cat "$dir/reader.log")"
  screen_geometry "$win"
  sleep 0.5
}
click_at() {
  xdotool mousemove "$1" "$2" click 1
  sleep "${3:-0.6}"
}
next_page() { click_at $((sx + 300)) $((sy + 200)); }
open_save_screen() {
  click_at $((X + 25)) $((Y + menu_h / 2))  # the menu しおり
  click_at $((X + 50)) $((Y + menu_h + 12))  # しおりをはさむ
}

# Sends the signal and checks what is left; $1 names the case.
signal_and_check() {
  local what=$1 sig=$2 data="$dir/tova_data" size
  kill -0 "$reader_pid" 2>/dev/null || fail "$what: the reader ended before the signal: $(cat "$dir/reader.log")"
  kill -s "$sig" "$reader_pid"
  wait_exit "$reader_pid" 10 || fail "$what: the reader still runs after SIG$sig"
  no_crash_report "$dir" "$what"
  [ "$exit_status" -eq 0 ] || fail "$what: exit status $exit_status: $(cat "$dir/reader.log")"
  [ -f "$data/Rech.dat" ] || fail "$what: no Rech.dat"
  size=$(stat -c %s "$data/Rech.dat")
  [ "$size" -eq 25001 ] || fail "$what: Rech.dat of $size bytes"
  [ "$(marked "$data/Rech.dat")" -ge 2 ] || fail "$what: the lines read are not marked"
  if ls -A "$data" | grep -qE '^\.tovalune-(tmp|journal)-'; then
    fail "$what: a temporary file was left: $(ls -A "$data" | tr '\n' ' ')"
  fi
  if [ -e "$data/save2.dat" ] || [ -e "$data/save2.bmp" ]; then
    [ -s "$data/save2.dat" ] && [ -s "$data/save2.bmp" ] || fail "$what: slot 2 half written: $(ls -l "$data")"
    iconv -f CP932 -t UTF-8 "$data/save2.dat" | sed -n 2p | grep -q '二頁目の文。' ||
      fail "$what: slot 2's state is not the page saved"
    echo "$what: slot 2 saved whole before the close"
  fi
  echo "$what: SIG$sig closed the reader, status 0, $(marked "$data/Rech.dat") lines read"
}

for sig in TERM HUP INT; do
  # a) the bookmark screen open
  open_reader "screen_$sig"
  next_page
  open_save_screen
  signal_and_check "bookmark screen ($sig)" "$sig"
  [ ! -e "$dir/tova_data/save2.dat" ] || fail "bookmark screen ($sig): a slot was saved unasked"

  # b) the question of the save open
  open_reader "question_$sig"
  next_page
  open_save_screen
  click_at $((sx + 100)) $((sy + 100))  # slot 2
  box=$(wait_box 'しおりをはさむ' 5) || fail "question ($sig): no question titled しおりをはさむ"
  signal_and_check "save question ($sig)" "$sig"
  [ ! -e "$dir/tova_data/save2.dat" ] || fail "save question ($sig): a slot was saved unasked"

  # c) the signal right behind the answer: the save is whole or not there
  open_reader "save_$sig"
  next_page
  open_save_screen
  click_at $((sx + 100)) $((sy + 100))
  box=$(wait_box 'しおりをはさむ' 5) || fail "save ($sig): no question titled しおりをはさむ"
  xdotool key --window "$box" Return 2>/dev/null || true
  signal_and_check "save answered ($sig)" "$sig"

  # d) full screen (設定 → 全画面化 → 中, as the player chooses it)
  open_reader "full_$sig"
  next_page
  choose_screen_mode "$X" "$Y" 3  # 中
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] || fail "full ($sig): the window is not full screen ($WIDTH x $HEIGHT at $X,$Y)"
  signal_and_check "full screen ($sig)" "$sig"

  # e) inside the dissolve from the red picture to the blue one
  open_reader "dissolve_$sig"
  next_page
  xdotool mousemove $((sx + 300)) $((sy + 200)) click 1
  sleep 0.15
  signal_and_check "dissolve ($sig)" "$sig"
done

echo "PASS"
