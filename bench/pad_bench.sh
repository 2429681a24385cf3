#!/usr/bin/env bash
# Whole-process figures of the gamepad, under an Xvfb of its own (larger than
# a handheld's, so no full screen is offered), with SDL's
# virtual game controller as the pad (the reader's scripted pad,
# TOVALUNE_PAD_SCRIPT, a FIFO):
#
#   press    a press to the first changed pixel: the pad's D-pad down against
#            the keyboard's down arrow, both moving the highlight over three
#            waiting choices; presses alternate between the two
#   idle     the reader's CPU time over SECONDS at a click wait (the
#            choices), with a pad connected and with none
#            (/proc/PID/schedstat), and their ratio
#
#   bench/pad_bench.sh [build-dir] [presses] [seconds]
set -euo pipefail

build=$(readlink -f "${1:-build}")
presses=${2:-20}
seconds=${3:-10}
bin="$build/tovalune"
probe="$build/bench/screen_probe"
[ -x "$bin" ] && [ -x "$probe" ] || { echo "build tovalune and screen_probe first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tova-pad-XXXXXX")
xvfb=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] && cat "$work/reader.log" >&2
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
timeout 10 bash -c "until [ -s '$work/display' ]; do sleep 0.05; done"
export DISPLAY=":$(head -n1 "$work/display")"
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.05; done'
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xdotool mousemove 0 0

# A story that waits at three choices at once.
mkdir -p "$work/story/tova_data"
printf '%s\n' sn pad pad 0 0 0 1 - - - - ":dn" ":hf3,一つ目の道,1,二つ目の道,2,三つ目の道,3" "一。" "二。" "三。" ":e" |
  iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$work/story/tova_data/tovalune.dat"
mkfifo "$work/pad"
exec 3<>"$work/pad"

start() { # with a pad or without → $reader
  if [ "$1" = pad ]; then
    printf 'attach bench pad\n' >&3
    (cd "$work/story" && TOVALUNE_PAD_SCRIPT="$work/pad" exec "$bin") >>"$work/reader.log" 2>&1 &
  else
    (cd "$work/story" && exec "$bin") >>"$work/reader.log" 2>&1 &
  fi
  reader=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^トヴァルネ$' | head -n1)
  sleep 2
}
stop() {
  kill "$reader" 2>/dev/null || true
  wait "$reader" 2>/dev/null || true
  reader=""
}
median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "n/a"}'; }
cpu_ms() { awk '{printf "%.1f", $1 / 1e6}' "/proc/$1/schedstat"; }

# --- press to pixel -----------------------------------------------------------------------
start pad
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
pads="" keys=""
for _ in $(seq "$presses"); do
  pads+="$("$probe" write "$X" "$Y" 700 300 "$work/pad" "tap down" || echo n/a) "
  sleep 0.3
  keys+="$("$probe" key "$X" "$Y" 700 300 Down || echo n/a) "
  sleep 0.3
done
pm=$(echo "$pads" | tr ' ' '\n' | grep -v n/a | grep . | median)
km=$(echo "$keys" | tr ' ' '\n' | grep -v n/a | grep . | median)
echo "press to the first changed pixel (ms): pad median $pm, key median $km, difference $(awk -v a="$pm" -v b="$km" 'BEGIN { printf "%.1f", a - b }')"
echo "  pad: $pads"
echo "  key: $keys"

# --- CPU at a click wait --------------------------------------------------------------------
idle() {
  local a b
  a=$(cpu_ms "$reader")
  sleep "$seconds"
  b=$(cpu_ms "$reader")
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b - a }'
}
with=$(idle)
stop
start none
without=$(idle)
stop
echo "CPU over ${seconds} s at a click wait (ms): with a pad $with, without $without, ratio $(awk -v a="$with" -v b="$without" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')"
