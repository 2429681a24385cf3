#!/usr/bin/env bash
# End to end: a second reader started on a data folder that a reader already
# reads is refused before it reads anything: a box names the first reader's
# process, the second ends with status 1, and the first reads on and saves its
# read marks as ever.
# Usage: second_reader.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

dir=$(make_folder shared sn "テスト用の物語" "作者" 0 0 0 1 - - - - "一行目の文。" "二行目の文。")
start_reader "$dir"
first=$reader_pid
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window: $(cat "$dir/reader.log")"
sleep 0.5

(cd "$dir" && exec timeout 30 "$bin") >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
box=$(wait_box 'トヴァルネ（使用中のデータフォルダ）' 10) || fail "no box for the second reader: $(cat "$work/second.log")"
import -window root "$shots/second_reader_box.png"
xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null || xdotool key Return
wait_exit "$second" 10 || fail "the second reader still runs"
[ "$exit_status" -eq 1 ] || fail "the second reader ended with status $exit_status"
# start_reader runs the reader under timeout: the reader is its child.
reader=$(pgrep -P "$first" | head -n1)
grep -qF "tova_data is in use by another tovalune (process $reader)" "$work/second.log" ||
  fail "the message does not name the first reader ($reader): $(cat "$work/second.log")"
[ ! -e "$dir/tova_data/Rech.dat" ] || fail "the second reader wrote read marks"

kill -0 "$first" 2>/dev/null || fail "the first reader ended"
kill -s TERM "$first"
wait_exit "$first" 10 || fail "the first reader still runs"
[ "$exit_status" -eq 0 ] || fail "the first reader ended with status $exit_status"
[ "$(stat -c %s "$dir/tova_data/Rech.dat")" -eq 25001 ] || fail "the first reader's read marks are not saved"
echo "second reader refused: $(grep -o 'process [0-9]*' "$work/second.log"); the first saved its read marks"
echo "PASS"
