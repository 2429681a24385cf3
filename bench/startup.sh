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

work=$(mktemp -d "${TMPDIR:-/tmp}/tova-startup-XXXXXX")
xvfb=""
xev=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xev" ] && kill "$xev" 2>/dev/null || true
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

# Every window mapped on the screen, as it happens.
exec {events}< <(exec stdbuf -oL xev -root -event substructure)
xev=$!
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
