#!/usr/bin/env bash
# End to end: the keys a player tries first, in the real window under an Xvfb
# of its own, with the text hook telling what the reader has shown:
#   a) Space and Page Down read on, as Enter does;
#   b) the keypad decimal point hides the text, and a letter key shows it
#      again without reading on;
#   c) Ctrl held skips fifty read pages and stops before the first unread line,
#      showing exactly the screen the menu's fast-forward ends on (a second
#      reader on a copy of the folder, at the end);
#   d) the quit box asks with Japanese buttons (screenshot kept in
#      <build>/Testing/), and Escape answers "no".
# Usage: player_keys.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "テスト用の物語" "作者" 0 0 0 1 - - - -)
body=(":gc1" ":dn")  # out of the title mode, where the fast-forward is refused
for p in $(seq 50); do body+=("${p}頁の一行目。" "${p}頁の二行目。@"); done
body+=("ここはまだ読んでいない。" "最後の行。" ":e")
dir=$(make_folder keys "${header[@]}" "${body[@]}")
# The first fifty pages were read before: the read marks of body lines 1..102.
{
  printf '\0'
  head -c 102 /dev/zero | tr '\0' '\1'
  head -c $((25001 - 103)) /dev/zero
} >"$dir/tova_data/Rech.dat"
text="$dir/text.txt"
# The same story with the same read marks, for the fast-forward of the bar.
cp -r "$dir" "$work/keys-ff"

# Lines in the text file, waiting up to 5 s for at least $1 of them.
wait_lines() {
  local i
  for i in $(seq 100); do
    [ "$(wc -l <"$text" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
count() { wc -l <"$text"; }

start_reader "$dir" --text-out "$text"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"
wait_lines 1 || fail "the first line was not told"
eval "$(xdotool getwindowgeometry --shell "$win")"
menu_h=$((HEIGHT - 469))
screen="$((WIDTH - 12))x$((469 - 12))+$((X + 6))+$((Y + menu_h + 6))"

# --- a) Space and Page Down read on ----------------------------------------------------
xdotool mousemove --window "$win" 300 200
sleep 0.3
xdotool key --window "$win" space
wait_lines 2 || fail "a) Space did not read on: $(cat "$text")"
sleep 0.6  # past the page end's hold: a key pressed in it falls into the pacing gate
xdotool key --window "$win" Next
wait_lines 3 || fail "a) Page Down did not read on: $(cat "$text")"
echo "a) Space and Page Down read on: $(count) lines shown"

# --- b) hide the text, a letter shows it again -----------------------------------------------
sleep 0.3
import -window root "$work/shown.png"
xdotool key --window "$win" KP_Decimal
sleep 0.5
import -window root "$work/hidden.png"
before=$(count)
xdotool key --window "$win" x
sleep 0.5
import -window root "$work/again.png"
hidden_diff=$(compare -metric AE -crop "$screen" "$work/shown.png" "$work/hidden.png" null: 2>&1 || true)
again_diff=$(compare -metric AE -crop "$screen" "$work/shown.png" "$work/again.png" null: 2>&1 || true)
echo "b) pixels changed by hiding: $hidden_diff; left changed after the letter key: $again_diff"
[ "${hidden_diff%% *}" -gt 100 ] || fail "b) the keypad decimal point did not hide the text"
[ "${again_diff%% *}" -eq 0 ] || fail "b) the letter key did not show the text as it was"
[ "$(count)" -eq "$before" ] || fail "b) the letter key read on"

# --- c) Ctrl held skips the read pages ------------------------------------------------------------
# Through the X server's own input (not an event sent to the window), so
# that the server knows the key is down, as with a real keyboard.
xdotool windowfocus "$win" 2>/dev/null || true
xdotool keydown ctrl
for i in $(seq 100); do
  grep -q '50頁の二行目。' "$text" && break
  sleep 0.05
done
sleep 0.3
xdotool keyup ctrl
grep -q '50頁の二行目。' "$text" || fail "c) Ctrl did not skip the read pages: $(tail -n 3 "$text")"
# The last read page ends at its page end: the unread line waits for the reader.
grep -q 'ここはまだ読んでいない。' "$text" && fail "c) the skip ran into the unread text"
sleep 0.3
import -window root "$work/ctrl_end.png"
xdotool key --window "$win" space
wait_lines "$(($(count) + 1))" || true
tail -n 1 "$text" | grep -q 'ここはまだ読んでいない。' || fail "c) the next key did not read the unread line"
echo "c) Ctrl skipped fifty read pages and stopped before the first unread line"

# --- d) the quit box asks in Japanese ------------------------------------------------------------
# 終了, the last item of the menu bar.
xdotool mousemove --window "$win" 391 $((menu_h / 2)) click 1
box=$(wait_window '^終了確認$') || true
[ -n "$box" ] || fail "d) no quit box: $(cat "$dir/reader.log")"
sleep 0.5
import -window root "$shots/player_keys_quit_box.png"
xdotool key --window "$box" Escape 2>/dev/null || true
sleep 0.5
kill -0 "$reader_pid" 2>/dev/null || fail "d) Escape in the quit box ended the reader"
grep -q 'Japanese translation is not installed' "$dir/reader.log" && fail "d) no Japanese translation for the buttons"
echo "d) quit box shown (screenshot $shots/player_keys_quit_box.png) and answered no"

kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the reader did not end on TERM"

# --- c) again: the bar's fast-forward ends on the screen Ctrl ended on -----------------------
text="$work/keys-ff/text.txt"
start_reader "$work/keys-ff" --text-out "$text"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "c) no second window: $(cat "$work/keys-ff/reader.log")"
wait_lines 1 || fail "c) the second reader told no line"
sleep 0.3
find_captions "$win"
xdotool mousemove "${captions[1]}" "$bar_y" click 1  # 既読文章の早送り, 100 ms a step
for i in $(seq 200); do
  grep -q '50頁の二行目。' "$text" && break
  sleep 0.05
done
grep -q '50頁の二行目。' "$text" || fail "c) the fast-forward did not reach the last read page: $(tail -n 3 "$text")"
sleep 0.5
import -window root "$work/ff_end.png"
ends_diff=$(compare -metric AE -crop "$screen" "$work/ctrl_end.png" "$work/ff_end.png" null: 2>&1 || true)
[ "${ends_diff%% *}" -eq 0 ] || {
  cp "$work/ctrl_end.png" "$work/ff_end.png" "$shots/" 2>/dev/null || true
  fail "c) Ctrl ended on another screen than the fast-forward ($ends_diff pixels differ; shots in $shots)"
}
echo "c) the fast-forward of the bar ended on the very screen Ctrl ended on"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the second reader did not end on TERM"
echo "PASS"
