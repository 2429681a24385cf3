#!/usr/bin/env bash
# Kill test of bookmark saves (slot 1, then the quick slot of F5) and of the
# endings record, on the machine's disk (/var/tmp). Each trial starts the save
# driver, which saves the slot again and again through the reader's real save
# path, kills it with SIGKILL at a random moment, and
# reads the slot back as the reader's next start would (finishing a save the
# killed reader had committed). A slot is two files replaced together;
# whatever the moment, each file must be whole (the state parses, the picture
# decodes to one colour) and the pair must be of one save: the old pair or the
# new pair, never the state of one save with the page image of another.
# Prints the counts; exits non-zero on any bad trial.
# Usage: bookmark_saves.sh <path of tova_bookmark_save_driver> [trials]
set -euo pipefail

driver=$(readlink -f "$1")
trials=${2:-1000}
work=$(mktemp -d /var/tmp/tova-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tova_data"
printf 'sn\nkill\nkill\n0\n0\n0\n1\n-\n-\n-\n-\n:dn\n本文。\n' | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' \
  >"$work/tova_data/tovalune.dat"

# Starts the driver in mode $1, waits until it is ready, kills it with SIGKILL
# within $2 ms; $3 names the trial.
run_and_kill() {
  coproc DRIVER { exec "$driver" "$1" "$work" 2>/dev/null; }
  local pid=$DRIVER_PID ready
  read -r ready <&"${DRIVER[0]}" || true
  [ "$ready" = ready ] || { echo "$3: the driver did not start" >&2; exit 1; }
  sleep "$(awk -v r="$RANDOM" -v m="$2" 'BEGIN { printf "%.4f", (r % m) / 1000 }')"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Kill trials of one slot: $1 the driver's save mode, $2 its check mode, $3
# the slot's file name without extension, $4 the number of trials, $5 a name.
bad=0
slot_trials() {
  local save=$1 check=$2 slot=$3 count=$4 name=$5 i result dat bmp
  local same=0 none=0 slot_bad=0 leftovers=0 saves=0
  for i in $(seq "$count"); do
    rm -f "$work/tova_data/$slot".* "$work/tova_data"/.tovalune-tmp-* "$work/tova_data"/.tovalune-journal-*
    run_and_kill "$save" 400 "$name trial $i"
    leftovers=$((leftovers + $(find "$work/tova_data" -name '.tovalune-tmp-*' | wc -l)))
    result=$("$driver" "$check" "$work" 2>/dev/null) || true
    read -r _ dat _ bmp <<<"$result" || true
    if [[ "$result" != dat* ]]; then
      slot_bad=$((slot_bad + 1))
      echo "$name trial $i: $result" >&2
    elif [ "$dat" -eq 0 ] && [ "$bmp" -eq 0 ]; then
      none=$((none + 1))
    elif [ "$dat" -eq "$bmp" ]; then
      same=$((same + 1))
      saves=$((saves + dat))
    else
      slot_bad=$((slot_bad + 1))
      echo "$name trial $i: state of save $dat with the page image of save $bmp" >&2
    fi
  done
  echo "$name kill test: $count trials; $same state and page image of one save," \
    "$none before the first save," \
    "$slot_bad bad; $saves saves completed in all; $leftovers temporary files left by the kills"
  # Trials that all ended before any save would prove nothing.
  if [ "$saves" -eq 0 ]; then
    echo "$name kill test: no save completed in any trial" >&2
    slot_bad=$((slot_bad + 1))
  fi
  bad=$((bad + slot_bad))
}
slot_trials save check save1 "$trials" bookmark
# The quick slot (F5) is written by the same writer; half as many trials.
slot_trials quick check-quick qsave $(((trials + 1) / 2)) "quick save"

# The endings record, killed while the reader records ending after ending: the
# record must always read as whole numbers of reached endings.
ending_bad=0
for i in $(seq $(((trials + 3) / 4))); do
  rm -f "$work/tova_data"/ch.dat "$work/tova_data"/.tovalune-tmp-*
  run_and_kill endings 200 "endings trial $i"
  result=$("$driver" check-endings "$work" 2>/dev/null) || true
  if [[ "$result" != endings* ]]; then
    ending_bad=$((ending_bad + 1))
    echo "endings trial $i: $result" >&2
  fi
done
echo "endings kill test: $(((trials + 3) / 4)) trials, $ending_bad bad"
[ "$bad" -eq 0 ] && [ "$ending_bad" -eq 0 ]
