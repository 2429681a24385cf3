#!/usr/bin/env bash
# End to end: SIGTERM, SIGHUP and SIGINT close the real reader as its quit
# item does, without asking: the read marks are saved ("Rech.dat", 25,001
# bytes, the lines read marked) and the exit status is 0. Also during a
# stopwatch wait of about 2^31 ms, which a signal must cut short.
# Usage: signals.sh <path of tovalune>
set -euo pipefail

source "$(dirname "$0")/lib.sh"

header=(sn "テスト用の物語" "作者" 0 0 0 1 - - - -)

# Lines marked in a read-mark file.
marked() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | grep -c '^1$' || true; }

for sig in TERM HUP INT; do
  # --- while the reader waits for a click ------------------------------------------
  dir=$(make_folder "idle_$sig" "${header[@]}" "一行目の文。" "二行目の文。")
  start_reader "$dir"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "$sig: no window: $(cat "$dir/reader.log")"
  sleep 0.5
  kill -s "$sig" "$reader_pid"
  wait_exit "$reader_pid" 10 || fail "$sig: the reader still runs"
  [ "$exit_status" -eq 0 ] || fail "$sig: exit status $exit_status: $(cat "$dir/reader.log")"
  [ -f "$dir/tova_data/Rech.dat" ] || fail "$sig: no Rech.dat"
  size=$(stat -c %s "$dir/tova_data/Rech.dat")
  [ "$size" -eq 25001 ] || fail "$sig: Rech.dat of $size bytes"
  [ "$(marked "$dir/tova_data/Rech.dat")" -ge 1 ] || fail "$sig: no line marked read"
  echo "$sig while idle: exit status 0, Rech.dat of $size bytes with $(marked "$dir/tova_data/Rech.dat") lines read"

  # --- inside a step, in a stopwatch wait of about 2^31 ms ----------------------------
  dir=$(make_folder "wait_$sig" "${header[@]}" ":wc1" ":wt1,2147483647" "その後。")
  start_reader "$dir"
  win=$(wait_window '^トヴァルネ$') || true
  [ -n "$win" ] || fail "$sig: no window: $(cat "$dir/reader.log")"
  sleep 0.5
  kill -0 "$reader_pid" 2>/dev/null || fail "$sig: the reader ended by itself"
  kill -s "$sig" "$reader_pid"
  wait_exit "$reader_pid" 5 || fail "$sig: the reader still waits after the signal"
  [ "$exit_status" -eq 0 ] || fail "$sig: exit status $exit_status in the wait: $(cat "$dir/reader.log")"
  [ -f "$dir/tova_data/Rech.dat" ] || fail "$sig: no Rech.dat after the wait"
  [ "$(marked "$dir/tova_data/Rech.dat")" -ge 2 ] || fail "$sig: the lines up to the wait are not marked read"
  echo "$sig in a long wait: exit status 0, $(marked "$dir/tova_data/Rech.dat") lines read"
done

echo "PASS"
