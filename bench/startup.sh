#!/usr/bin/env bash
# Start-up time of the reader: from starting the process to its main window
# being mapped on screen, measured under an Xvfb of its own with the demo story
# (no music at start). An xev on the root window reports each window the
# moment it is mapped; the clock is bash's own, so no helper process stands
# between the event and the reading. The first run warms the caches and is
# not counted; the median, fastest and slowest of the others are printed.
#   bench/startup.sh [build-dir] [runs]
# Needs Xvfb, xev and xdotool (x11-utils, xdotool).
set -euo pipefail

build=$(readlink -f "${1:-build}")
runs=${2:-15}
bin="$build/tovalune"
demo="$build/demo"
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 1; }
if [ ! -f "$demo/tova_data/tovalune.dat" ]; then
  ninja -C "$build" demo_data >/dev/null
fi

source "$(dirname "$0")/xvfb.sh" startup

# Every window mapped on the screen, as it happens.
exec {events}< <(exec stdbuf -oL xev -root -event substructure)
helpers+=($!)
sleep 0.5

now_us() { echo "${EPOCHREALTIME/./}"; }

times=()
for run in $(seq 0 "$runs"); do
  t0=$(now_us)
  (cd "$demo" && exec "$bin") >"$work/reader.log" 2>&1 &
  reader=$!
  t1=""
  while IFS= read -r -t 10 line <&"$events"; do
    case "$line" in
      MapNotify*)
        t1=$(now_us)
        break
        ;;
    esac
  done
  if [ -z "$t1" ]; then
    echo "run $run: no window within 10 s" >&2
    cat "$work/reader.log" >&2
    exit 1
  fi
  # The window mapped is the reader's main window.
  timeout 5 xdotool search --onlyvisible --name '^トヴァルネ$' >/dev/null || {
    echo "run $run: the window mapped is not the reader's" >&2
    exit 1
  }
  kill "$reader"
  wait "$reader" 2>/dev/null || true
  reader=""
  [ "$run" -eq 0 ] || times+=($((t1 - t0)))
done

printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { t[NR] = $1 }
  END {
    median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "start to window shown, %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
           runs, median / 1000, t[1] / 1000, t[NR] / 1000
  }'
