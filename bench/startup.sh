#!/usr/bin/env bash
# Start-up time of the reader: from starting the process to its main window
# being mapped on screen, measured under an Xvfb of its own with the demo story
# (no music at start). Each run starts tovalune in the demo folder and polls
# the X server until a visible window titled "トヴァルネ" exists; the median,
# fastest and slowest of the runs are printed.
#   bench/startup.sh [build-dir] [runs]
# Needs Xvfb, xdotool and xdpyinfo. The polling itself costs a few
# milliseconds per look, so the figures are an upper bound.
set -euo pipefail

build=$(readlink -f "${1:-build}")
runs=${2:-15}
bin="$build/tovalune"
demo="$build/demo"
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 1; }
if [ ! -f "$demo/tova_data/tovalune.dat" ]; then
  ninja -C "$build" demo_data >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tova-startup-XXXXXX")
xvfb=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
timeout 10 bash -c "until [ -s '$work/display' ]; do sleep 0.05; done" || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.05; done'
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

now_ns() { date +%s%N; }

times=()
for run in $(seq 0 "$runs"); do
  t0=$(now_ns)
  (cd "$demo" && exec "$bin") >"$work/reader.log" 2>&1 &
  reader=$!
  deadline=$((t0 + 10000000000))
  until xdotool search --onlyvisible --name '^トヴァルネ$' >/dev/null 2>&1; do
    if [ "$(now_ns)" -gt "$deadline" ]; then
      echo "run $run: no window within 10 s" >&2
      cat "$work/reader.log" >&2
      exit 1
    fi
  done
  t1=$(now_ns)
  kill "$reader"
  wait "$reader" 2>/dev/null || true
  reader=""
  # The first run warms the disk cache and the font cache; it is not counted.
  [ "$run" -eq 0 ] || times+=($(((t1 - t0) / 1000)))
done

printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { t[NR] = $1 }
  END {
    median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "start to window shown, %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
           runs, median / 1000, t[1] / 1000, t[NR] / 1000
  }'
