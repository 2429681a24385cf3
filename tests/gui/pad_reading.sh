#!/usr/bin/env bash
# End to end with a gamepad only: the demo story on a 1280 x 800 screen (a
# handheld's), read from the title to an ending with a scripted pad that goes
# through SDL's own virtual game controller (TOVALUNE_PAD_SCRIPT, a FIFO).
# The pad, connected at the start, is offered full screen 中 and takes it
# with A; picks the title's choice and the story's choice with the D-pad;
# saves a bookmark through B's popup and loads it with Back; reads to the
# ending and closes the book. Screenshots (kept in <build>/Testing/) show the
# full-screen picture filling the height, the highlight moved by the pad and
# the page loaded.
# Usage: pad_reading.sh <path of tovalune>
set -euo pipefail

XVFB_SCREEN=1280x800x24
source "$(dirname "$0")/lib.sh"

dir="$work/demo"
[ -f "$build_dir/demo/tova_data/tovalune.dat" ] || fail "no demo in $build_dir/demo (build the target demo_data)"
cp -r "$build_dir/demo" "$dir"
rm -f "$dir"/tova_data/Rech.dat "$dir"/tova_data/save*.dat "$dir"/tova_data/save*.bmp "$dir"/tova_data/ch.dat
text="$work/text.txt"
: >"$text"
mkfifo "$work/pad"
exec 3<>"$work/pad"
pad() { printf '%s\n' "$@" >&3; }
# Taps A until the text hook shows $1 (at most $2 taps), one every 0.7 s, as
# a reader would: presses much faster than the page end's hold keep falling
# into the step's gate, with the keyboard's Enter as with the pad.
read_until() {
  local i
  for i in $(seq "$2"); do
    grep -qF -- "$1" "$text" && return 0
    pad "tap a"
    sleep 0.7
  done
  grep -qF -- "$1" "$text" && return 0
  import -window root "$shots/pad_reading_stuck.png"
  fail "\"$1\" did not show after $2 taps of A (screenshot pad_reading_stuck.png): $(tail -n 3 "$text"; cat "$dir/reader.log")"
}
box() {
  local w
  w=$(wait_window "^$1\$") || true
  [ -n "$w" ] || fail "no box titled $1: $(cat "$dir/reader.log")"
}
gone() {
  local i
  for i in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the box $1 is still open"
}
# The mean brightness of a crop of a fresh screenshot $1.
shoot() { import -window root "$shots/$1"; }

# The mouse stays out of the way: only the pad reads.
xdotool mousemove 0 0
# The pad is there before the window: the reader offers full screen 中.
pad "attach tovalune test pad"
export TOVALUNE_PAD_SCRIPT="$work/pad"
READER_TIME_LIMIT=200 start_reader "$dir" --text-out "$text"
box 全画面化
pad "tap a"
gone 全画面化
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"
sleep 2
# --- the title, full screen at 1280 x 800 -----------------------------------------
shoot pad_title_full_screen.png
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 800 ] || fail "full screen is ${WIDTH}x$HEIGHT, not the whole 1280x800 monitor"
# The 800 x 600 screen scaled by 4/3 to 1067 x 800 fills the height; the
# story's picture in it leaves black at the sides.
left_bar=$(mean_of "$shots/pad_title_full_screen.png" "90x800+0+0")  # no menu bar over it either
top_row=$(mean_of "$shots/pad_title_full_screen.png" "800x20+240+0")
bottom_row=$(mean_of "$shots/pad_title_full_screen.png" "800x20+240+780")
echo "full screen: left bar $left_bar, top rows $top_row, bottom rows $bottom_row"
at_most "$left_bar" 0.02 || fail "no black bar at the left (mean $left_bar)"
title_lit=$(mean_of "$shots/pad_title_full_screen.png" "900x700+190+50")
at_least "$title_lit" 0.03 || fail "the title is not shown (mean $title_lit)"

# The title's choice: D-pad down puts the highlight on it, A picks it.
pad "tap down"
sleep 0.5
pad "tap a"
wait_text "$text" "港の坂をのぼりきった先に" 15 || fail "the story did not start: $(cat "$dir/reader.log")"

# --- a bookmark: B's popup, its first item, the first row, the question -------------
read_until "夜の町は、昼間とはちがう顔をしていた。" 40
sleep 1.5
shoot pad_page_saved.png
pad "tap b"
sleep 0.8
pad "tap down" "wait 200" "tap a"
sleep 1
pad "tap down" "wait 200" "tap a"
box しおりをはさむ
pad "tap a"
gone しおりをはさむ
for i in $(seq 40); do [ -s "$dir/tova_data/save1.dat" ] && break; sleep 0.1; done
[ -s "$dir/tova_data/save1.dat" ] || fail "slot 1 was not saved: $(cat "$dir/reader.log")"
echo "saved: $(iconv -f CP932 -t UTF-8 "$dir/tova_data/save1.dat" | sed -n 2p | tr -d '\r')"

# The text hook may show the choices' rows a few presses before the choices
# wait; A while they wait (nothing highlighted) picks nothing, so a few more
# presses are safe.
at_choice() {
  read_until "$1" 60
  local i
  for i in 1 2 3; do pad "tap a"; sleep 0.9; done
  sleep 1
}
# The choices' rows on the 1280 x 800 full screen (a part of the screen
# without the animated pictures).
rows="520x46+180+246"
changed() { compare -metric AE -crop "$rows" "$shots/$1" "$shots/$2" null: 2>&1 || true; }

# --- the story's choice: the D-pad moves the highlight to the second ----------------
at_choice "今夜は帰る"
shoot pad_choice_before.png
pad "tap down"
sleep 0.6
shoot pad_choice_first.png
pad "axis lefty 30000" "wait 150" "axis lefty 0"  # the stick, as the D-pad
sleep 0.6
shoot pad_choice_second.png
# The highlight moved: the choices' rows differ between the two screenshots
# and from the list without a highlight.
diff1=$(changed pad_choice_before.png pad_choice_first.png)
diff2=$(changed pad_choice_first.png pad_choice_second.png)
echo "highlight: $diff1 pixels changed by the first move, $diff2 by the second"
at_least "${diff1%% *}" 500 || fail "the D-pad did not highlight the first choice ($diff1 pixels)"
at_least "${diff2%% *}" 500 || fail "the stick did not move the highlight ($diff2 pixels)"
pad "tap a"
# The chosen branch's first row stops after its first sentence; the text hook
# tells a row when it is whole, so A reads it on.
sleep 1
read_until "ううん、今夜は帰る" 5

# --- load the bookmark with Back: the first row, A, the question --------------------
sleep 1
pad "tap back"
sleep 1
pad "tap down" "wait 200" "tap a"
box しおりをはさんだ所から読む
pad "tap a"
gone しおりをはさんだ所から読む
sleep 2.5
shoot pad_page_loaded.png
# The page as it was saved: the text screen of the two shots nearly the same.
loaded_diff=$(compare -metric RMSE -crop "1000x700+140+50" "$shots/pad_page_saved.png" "$shots/pad_page_loaded.png" null: 2>&1 || true)
echo "loaded page against the saved one: RMSE $loaded_diff"
at_most "$(echo "$loaded_diff" | sed 's/.*(\(.*\))/\1/')" 0.08 || fail "the loaded page is not the saved one ($loaded_diff)"

# --- on to an ending: the fast-forward (left trigger) over the lines read since the
# bookmark's page stops at the choice; the first choice this time; close the book.
: >"$text"
pad "tap lt"
wait_text "$text" "今夜は帰る" 20 || fail "the fast-forward did not reach the choice: $(tail -n 3 "$text")"
sleep 3
pad "tap up" "wait 300" "tap a"  # up from nothing: the first choice
wait_text "$text" "らせん階段は" 15 || fail "the first choice was not taken: $(tail -n 3 "$text")"
at_choice "本を閉じる"
pad "tap down" "wait 300" "tap down" "wait 300" "tap a"  # 本を閉じる
read_until "クリックすると、本を閉じます。" 20
pad "tap a"
wait_exit "$reader_pid" 15 || fail "the reader did not end after the last page"
no_crash_report "$dir" "reading with the pad"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status: $(cat "$dir/reader.log")"
[ -s "$dir/tova_data/ch.dat" ] || fail "the ending was not recorded"
echo "PASS"
