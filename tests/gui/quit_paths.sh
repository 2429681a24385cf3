#!/usr/bin/env bash
# End to end: every normal way out of the real reader ends it with exit status
# 0 and its read marks saved ("Rech.dat", 25,001 bytes, the lines read marked):
# the quit item "終了" answered OK, the window's close box (the window
# manager's close message), Shift+Esc held down, and the script's quit
# command; each while the reader waits for a click, inside a long wait of the
# script and while the letters of a slow line appear. An Escape let go while
# another window had the keyboard is not held: Shift alone does not quit.
# Usage: quit_paths.sh <path of tovalune> <path of wm_close>
set -euo pipefail

wm_close=$(readlink -f "$2")
source "$(dirname "$0")/lib.sh"

header=(sn "終了の試験" "作者" 0 0 0 1 - - - -)
slow="この行は一文字ずつとてもゆっくり現れるので、読者はその途中で本を閉じることになる。最後まで現れることはない。"

# The story for a state, and the row the hook shows once the reader is in it.
story_of() {
  case $1 in
    idle) body=("最初の文です。" "次の文です。") ready="最初の文です。" ;;
    # The row before the wait flows on into it in the same step.
    wait) body=("待つ前の行" ":w30000" "待った後の文。") ready="待つ前の行" ;;
    letters) body=(":t300" "速い行" "$slow") ready="速い行" ;;
    script) body=("最初の文です。" ":ee") ready="最初の文です。" ;;
  esac
}

# Lines marked in a read-mark file.
marked() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | grep -c '^1$' || true; }

quit_by() {
  local how=$1 box
  case $how in
    item)
      xdotool mousemove "${captions[5]}" "$bar_y" click 1
      box=$(wait_box '終了確認') || fail "$case: no question titled 終了確認"
      xdotool key --window "$box" Return 2>/dev/null || true
      ;;
    close) "$wm_close" "$win" || fail "$case: the close message could not be sent" ;;
    shift_esc)
      # Held, as a player holds them: the reader looks at the keys every
      # 100 ms and in its waits.
      xdotool mousemove "$screen_x" "$screen_y"
      xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool keydown shift keydown Escape
      ;;
    script) xdotool mousemove "$screen_x" "$screen_y" click 1 ;;
    stale_esc)
      # Escape pressed in the reader and let go in another window (here the
      # root, the mouse away): Shift alone later is no Shift+Esc. Then the
      # real one.
      xdotool mousemove "$screen_x" "$screen_y"
      xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool keydown Escape
      sleep 0.2
      xdotool mousemove 1 1
      xdotool windowfocus "$root_id" 2>/dev/null || true
      sleep 0.2
      xdotool keyup Escape
      xdotool mousemove "$screen_x" "$screen_y"
      xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool keydown shift
      sleep 0.6  # six looks of the 100 ms timer
      xdotool keyup shift
      kill -0 "$reader_pid" 2>/dev/null || fail "$case: Shift alone ended the reader (an Escape let go elsewhere stayed down)"
      quit_by shift_esc
      ;;
  esac
}

n=0
while read -r -u 3 state how; do
  case="$how while $state"
  story_of "$state"
  n=$((n + 1))
  dir=$(make_folder "case$n" "${header[@]}" "${body[@]}")
  text="$dir/text.txt"
  start_reader "$dir" --text-out "$text"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "$case: no window: $(cat "$dir/reader.log")"
  wait_text "$text" "$ready" || fail "$case: the reader did not show '$ready'"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  screen_x=$((X + WIDTH / 2))
  screen_y=$((Y + HEIGHT / 2))
  [ "$how" = item ] && find_captions "$win"
  quit_by "$how"
  ended=0
  wait_exit "$reader_pid" 10 && ended=1
  [ "$how" = shift_esc ] || [ "$how" = stale_esc ] && xdotool keyup Escape keyup shift
  ((ended)) || fail "$case: the reader still runs"
  no_crash_report "$dir" "$case"
  [ "$exit_status" -eq 0 ] || fail "$case: exit status $exit_status: $(tail -n 20 "$dir/reader.log")"
  rech="$dir/tova_data/Rech.dat"
  [ -f "$rech" ] || fail "$case: no Rech.dat"
  [ "$(stat -c %s "$rech")" -eq 25001 ] || fail "$case: Rech.dat of $(stat -c %s "$rech") bytes"
  [ "$(marked "$rech")" -ge 1 ] || fail "$case: no line marked read"
  if [ "$state" = letters ] && grep -qF "$slow" "$text"; then
    fail "$case: the slow line was shown whole before the reader ended"
  fi
  echo "$case: exit status 0, Rech.dat with $(marked "$rech") lines read"
done 3<<'CASES'
idle item
idle close
idle shift_esc
wait item
wait close
wait shift_esc
letters item
letters close
letters shift_esc
idle stale_esc
script script
CASES
echo "PASS"
