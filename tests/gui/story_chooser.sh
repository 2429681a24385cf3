#!/usr/bin/env bash
# End to end: the reader started where no story lies (from the desktop menu,
# in the home folder) opens its small window instead of refusing; the demo
# button copies the demo to the player's data folder and reads it; the next
# start lists it among the stories opened before, and 終了 leaves quietly.
# Usage: story_chooser.sh <path of tovalune>
set -euo pipefail
source "$(dirname "$0")/lib.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
text="$work/text.txt"
chooser='^トヴァルネ — 物語を選ぶ$'

start_reader "$HOME" --text-out "$text"
win=$(wait_window "$chooser") || true
[ -n "$win" ] || fail "no story window: $(cat "$HOME/reader.log")"
import -window root "$shots/story_chooser.png"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" alt+d
reader=$(wait_window '^トヴァルネ$') || true
[ -n "$reader" ] || fail "the demo did not open: $(cat "$HOME/reader.log")"
for i in $(seq 200); do [ -s "$text" ] && break; sleep 0.05; done
[ -s "$text" ] || fail "the demo shows no text: $(cat "$HOME/reader.log")"
copy="$XDG_DATA_HOME/tovalune/demo/tova_data"
[ -f "$copy/tovalune.dat" ] || fail "the demo was not copied to $copy"
kill "$reader_pid"
wait_exit "$reader_pid" 10 || fail "the reader did not end on TERM"
grep -q "^recent.1=$XDG_DATA_HOME/tovalune/demo\$" "$XDG_CONFIG_HOME/tovalune/settings.conf" ||
  fail "the demo is not remembered: $(cat "$XDG_CONFIG_HOME/tovalune/settings.conf")"

# Again: the window lists the demo; 終了 ends without a story and without a box.
start_reader "$HOME"
win=$(wait_window "$chooser") || true
[ -n "$win" ] || fail "no story window the second time"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" alt+q
wait_exit "$reader_pid" 10 || fail "終了 did not end the reader"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after 終了"
no_crash_report "$HOME" "story window"
echo "PASS"
