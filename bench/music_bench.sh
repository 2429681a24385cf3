#!/usr/bin/env bash
# Whole-process figures of the reader with and without music, as a player
# sees them, under an Xvfb of its own, on a small story made from the demo's
# files (its header, pictures and music; a page of 26-letter lines at 40 ms):
#
#   first letter   start of the process to the first letter on screen, with
#                  the title music starting on the first line and without it
#   peak memory    maximum resident size (/usr/bin/time -v) over the first
#                  seconds: with music, with music named but not played
#                  (quiet), and for a story that names no music (silent)
#   intervals      the gaps between letters at 40 ms while the music starts
#                  and plays (the SoundFont loading meanwhile)
#   cpu            the reader's and the X server's share of a core while
#                  letters are drawn at 40 ms without music
#   click          a click to the first changed pixel when the step it
#                  starts begins with a picture transition (music playing)
#
# Runs alternate between the two stories; medians are printed. The SoundFont
# is the best installed (FluidR3 with scripts/bootstrap.sh) unless
# TOVALUNE_SOUNDFONT names another; SDL's "disk" driver into /dev/null stands
# for a sound card.
#   bench/music_bench.sh [build-dir] [runs]
set -euo pipefail

build=$(readlink -f "${1:-build}")
runs=${2:-5}
bin="$build/tovalune"
probe="$build/bench/screen_probe"
src=$(readlink -f "$(dirname "$0")/..")
[ -x "$bin" ] && [ -x "$probe" ] || { echo "build tovalune and screen_probe first" >&2; exit 1; }
[ -f "$build/demo/tova_data/tovalune.dat" ] || ninja -C "$build" demo_data >/dev/null

source "$(dirname "$0")/xvfb.sh" music
export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# The two stories: the demo's header, then the same page with the title music
# started on its first line or not: twelve rows of 28 letters that flow on
# (about 13.5 s of letters), the last one ending the step; the next step
# starts with a transition to the sea picture.
line="港の坂をのぼりきった先に白い灯台がひとつ立っている夜の町"
story() {
  local dir="$work/$1" music="$2" header="${3:-}"
  mkdir -p "$dir"
  cp -r "$build/demo/tova_data" "$dir/"
  {
    sed -n 1,19p "$src/demo/scenario.txt" | sed "$header"
    echo ":t40"
    echo "$music"
    for _ in $(seq 1 11); do echo "$line"; done
    echo "$line。"
    echo ":p2,4"
    echo "$line。"
  } | sed 's/$/\r/' | iconv -f utf-8 -t cp932 >"$dir/tova_data/tovalune.dat"
}
story music ":mr1,0,999"
story quiet ":r"
# A story without music: its header names no MIDI file (lines 4-6 of the
# demo's header list two), for the memory figure.
story silent ":r" '4,6c0'

start() { # story → $reader, the process started in the background
  (cd "$work/$1" && exec "$bin") >>"$work/reader.log" 2>&1 &
  reader=$!
}
stop() {
  kill "$reader" 2>/dev/null || true
  wait "$reader" 2>/dev/null || true
  reader=""
}
median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "n/a"}'; }

# Where the window and its first letter are: the window is centred on the
# screen; the first letter's cell is found in a warm-up run.
start quiet
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^トヴァルネ$' | head -n1)
sleep 3
eval "$(xdotool getwindowgeometry --shell "$wid")"
stop
# The window's top left holds the menu bar, and under it the text screen
# with the first letter in its first 16-pixel cell: the strip watched for the
# first letter reaches down over it (the menu bar part never changes).
fx=$X; fy=$Y
start quiet
sleep 3
"$probe" save "$fx" "$fy" 16 60 "$work/first.px"
stop

declare -A first
for run in $(seq 1 "$runs"); do
  for kind in music quiet; do
    "$probe" match "$fx" "$fy" 16 60 "$work/first.px" 15 >"$work/first.out" &
    p=$!
    start "$kind"
    wait "$p" && first[$kind]+="$(cat "$work/first.out") " || true
    stop
  done
done
for kind in music quiet; do
  echo "first letter ($kind): median $(echo "${first[$kind]}" | tr ' ' '\n' | grep . | median) ms of $(echo "${first[$kind]}" | wc -w) runs"
done

for kind in music quiet silent; do
  peaks=""
  for run in $(seq 1 "$runs"); do
    (cd "$work/$kind" && exec /usr/bin/time -v -o "$work/time.out" "$bin") >>"$work/reader.log" 2>&1 &
    reader=$!
    sleep 8
    pkill -TERM -P "$reader" 2>/dev/null || true
    wait "$reader" 2>/dev/null || true
    reader=""
    peaks+="$(awk -F: '/Maximum resident/ {print int($2 / 1024)}' "$work/time.out") "
  done
  echo "peak memory ($kind): median $(echo "$peaks" | tr ' ' '\n' | grep . | median) MB ($peaks)"
done

# Letter intervals on the first rows while the music starts and plays, and
# on the same rows without music.
for kind in music quiet; do
  all=""
  for run in $(seq 1 "$runs"); do
    "$probe" changes "$fx" "$((fy + 20))" 460 100 8 >"$work/changes.out" &
    p=$!
    start "$kind"
    wait "$p" || true
    stop
    all+=$(awk 'NR > 2 && prev > 0 {printf "%.1f\n", $1 - prev} {prev = $1}' "$work/changes.out" | sort -n |
      awk '{v[NR] = $1} END {printf "%s/%s/%s ", v[int(NR / 2) + 1], v[int(NR * 0.95)], v[NR]}')
  done
  echo "letter gaps at 40 ms ($kind), median/95th/longest of each run (ms): $all"
done

# CPU while letters are drawn, without music: 8 s in the middle of the page.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
tck=$(getconf CLK_TCK)
shares=""
for run in $(seq 1 "$runs"); do
  start quiet
  sleep 3
  r0=$(cpu "$reader"); x0=$(cpu "$xvfb")
  sleep 8
  r1=$(cpu "$reader"); x1=$(cpu "$xvfb")
  stop
  shares+="$(awk -v r=$((r1 - r0)) -v x=$((x1 - x0)) -v t="$tck" 'BEGIN {printf "%.1f/%.1f", 100 * r / t / 8, 100 * x / t / 8}') "
done
echo "cpu while drawing letters (reader/X server, % of a core): $shares"

# A click that starts a step beginning with a transition, music playing.
clicks=""
for run in $(seq 1 "$runs"); do
  start music
  sleep 17  # the page is drawn to its end
  clicks+="$("$probe" click "$X" "$((Y + 25))" 680 440 "$((X + 300))" "$((Y + 300))" || echo n/a) "
  stop
done
echo "click to the first changed pixel (ms): median $(echo "$clicks" | tr ' ' '\n' | grep -v n/a | grep . | median) ($clicks)"
