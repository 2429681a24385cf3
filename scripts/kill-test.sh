#!/usr/bin/env bash
# Kills the reader with SIGKILL at random moments while it saves, and checks
# after each kill that
#   - every file it saves is whole: byte for byte one of the versions the
#     saving reader writes, or the file as the kill found it before (the
#     reader's own start between trials saves the read marks of the lines it
#     shows, a third version the test cannot know in advance);
#   - after the next start no temporary file is left in the data folder (nor
#     beside the file saved).
#
#   scripts/kill-test.sh [KIND] [TRIALS] [DRIVER]
#     KIND    what is saved: readmarks (default), settings, or any other row of
#             the table in tests/kill/save_driver.cpp
#     TRIALS  number of kills (default 1000)
#     DRIVER  the built tova_save_driver (default build/tests/tova_save_driver,
#             built when missing)
set -euo pipefail
kind=${1:-readmarks}
trials=${2:-1000}
driver=${3:+$(readlink -f "$3")}
cd "$(dirname "$0")/.."
if [ -z "$driver" ]; then
  scripts/bootstrap.sh build tova_save_driver >/dev/null
  driver=$(pwd)/build/tests/tova_save_driver
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tova-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# A small story: enough lines for read marks to mean something.
mkdir -p tova_data
{
  printf 'sn\r\nt\r\nt\r\n0\r\n0\r\n0\r\n1\r\n-\r\n-\r\n-\r\n-\r\n'
  for i in $(seq 40); do printf 'line %d@\r\n' "$i"; done
} >tova_data/tovalune.dat

"$driver" expect "$kind" 2>"$work/expect.log" || { cat "$work/expect.log" >&2; exit 1; }
files=()
for e in expected/*.0; do
  f=$(basename "$e" .0)
  cmp -s "expected/$f.0" "expected/$f.1" && { echo "kill-test: the two versions of $f are equal" >&2; exit 1; }
  files+=("$f")
done
# Where the saved files live, and the files that belong there.
saved_paths=$(for f in "${files[@]}"; do find tova_data config -name "$f" 2>/dev/null || true; done)
dirs=$(for p in $saved_paths; do dirname "$p"; done | sort -u)
allowed=$(printf '%s\n' tovalune.dat "${files[@]}" | sort -u)

failures=0
old=0 new=0 early=0 unchanged=0
mkdir -p before
for trial in $(seq "$trials"); do
  rm -f started before/*
  for p in $saved_paths; do [ -e "$p" ] && cp "$p" "before/$(basename "$p")"; done
  "$driver" save "$kind" >started 2>>"$work/save.log" &
  pid=$!
  # Wait until it saves, then kill it a random moment later (0-30 ms).
  for i in $(seq 400); do
    [ -s started ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s started ] || early=$((early + 1))

  for p in $saved_paths; do
    f=$(basename "$p")
    if cmp -s "$p" "expected/$f.0"; then
      old=$((old + 1))
    elif cmp -s "$p" "expected/$f.1"; then
      new=$((new + 1))
    elif [ -e "before/$f" ] && cmp -s "$p" "before/$f"; then
      unchanged=$((unchanged + 1))
    else
      echo "kill-test: trial $trial: $p is neither version ($(stat -c %s "$p" 2>/dev/null || echo missing) bytes)" >&2
      failures=$((failures + 1))
    fi
  done

  # The next start cleans up after the killed run.
  "$driver" start 2>>"$work/start.log" || { echo "kill-test: trial $trial: the next start failed" >&2; failures=$((failures + 1)); }
  for d in $dirs; do
    for left in $(ls -A "$d" | grep -v -x -F "$allowed" || true); do
      echo "kill-test: trial $trial: $d/$left is left after the next start" >&2
      failures=$((failures + 1))
      rm -f "$d/$left"
    done
  done
  if ((failures > 20)); then
    echo "kill-test: giving up after $trial trials" >&2
    break
  fi
done

echo "kill-test: $kind: $trials kills, files found old $old / new $new /" \
  "untouched $unchanged times ($early kills before the first save), $failures failures"
((failures == 0))
