#!/usr/bin/env bash
# The reader's whole-process figures, as a player meets them, for one build
# or several side by side, under an Xvfb of its own. Each figure is taken on
# two stories: "demo" (the demo's header and pictures, a short story around
# the measured pages) and "long" (the same with 2,000 pages of text after
# them, or 2,000 read pages for the skip).
#
#   start   start of the process to the first letter on screen (ms); the
#           letter's pixels are those the build shows once it has started
#   skip    Ctrl held over read pages (200 for demo, 2,000 for long): pages
#           per second from the key to the last screen update, the number of
#           screen updates (XDamage bursts) and the shortest time between two
#           of them (ms)
#   idle    at a click wait after a page with a picture faded in and letters
#           at 40 ms: the reader's CPU over 10 s (ms, from the threads'
#           /proc schedstat) and how often its threads ran (wake-ups),
#           screen updates meanwhile
#   memory  peak resident size (VmHWM, MB) 8 s after start: the page of the
#           idle figure in a story that names no music (silent), and with
#           the demo's title music playing (music; the best installed
#           SoundFont, FluidR3 after scripts/bootstrap.sh)
#   xcpu    the reader's and the X server's CPU while letters appear at
#           40 ms (% of a core over 8 s)
#
# Builds are run in turn within each run (ABAB…), so a machine that gets
# busier or quieter weighs on all of them alike; every figure is printed as
# the median with the spread (fastest–slowest) of its runs, and from the
# second build on, the ratio of its median to the first build's.
#   bench/reader_bench.sh [--runs N] [--only "start skip idle memory xcpu"] BUILD [BUILD...]
# bench/compare-builds.sh OLD NEW runs it for two builds. Needs Xvfb, xdotool
# and the screen probe of the last build (bench/screen_probe).
set -euo pipefail

runs=3
only="start skip idle memory xcpu"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] [--only FIGURES] BUILD [BUILD...]" >&2; exit 2; }
builds=()
for b in "$@"; do
  b=$(readlink -f "$b")
  [ -x "$b/tovalune" ] || { echo "no $b/tovalune: build first" >&2; exit 1; }
  builds+=("$b")
done
last=${builds[${#builds[@]} - 1]}
probe="$last/bench/screen_probe"
[ -x "$probe" ] || { echo "no $probe: build screen_probe first" >&2; exit 1; }
[ -f "$last/demo/tova_data/tovalune.dat" ] || ninja -C "$last" demo_data >/dev/null
src=$(readlink -f "$(dirname "$0")/..")
wants() { [[ " $only " == *" $1 "* ]]; }

source "$(dirname "$0")/xvfb.sh" reader-bench
export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# --- the stories ------------------------------------------------------------------------------
line="港の坂をのぼりきった先に白い灯台がひとつ立っている夜の町"
page() {  # one page of five lines, as a story's plain text pages
  echo "夜の町は、昼間とはちがう顔をしていた。"
  echo "閉じた魚屋の軒先で、猫が一匹、まるくなって眠っている。"
  echo "石だたみは夜露にぬれて、街灯の明かりをにじませていた。"
  echo "坂の上から、灯台の光がまたひとつ、わたしの上を通りすぎる。"
  echo "だれもいない夜の中で、わたしの足音だけがよく響いた。@"
}
pages() { for _ in $(seq "$1"); do page; done; }
# story NAME HEADER-SED BODY-FUNCTION [read lines]: the demo's header (lines
# 1-19 of its scenario, changed by HEADER-SED), then the body the function
# prints; the first N body lines marked read.
story() {
  local dir="$work/stories/$1" header="$2" body="$3" read="${4:-0}"
  mkdir -p "$dir"
  cp -r "$last/demo/tova_data" "$dir/"
  rm -f "$dir/tova_data/Rech.dat"
  { sed -n 1,19p "$src/demo/scenario.txt" | sed "$header"; "$body"; } |
    sed 's/$/\r/' | iconv -f utf-8 -t cp932 >"$dir/tova_data/tovalune.dat"
  if [ "$read" -gt 0 ]; then
    { printf '\0'; head -c "$read" /dev/zero | tr '\0' '\1'; } >"$dir/tova_data/Rech.dat"
  fi
}
# A page of 26-letter lines at 40 ms that flow on (about 13.5 s of letters);
# the long story has 2,000 more pages after it.
letters() {
  echo ":t40"
  for _ in $(seq 1 11); do echo "$line"; done
  echo "$line。"
}
start_demo() { letters; echo ":e"; }
start_long() { letters; pages 2000; echo ":e"; }
# A picture faded in, then a few lines at 40 ms ending in a click wait.
faded() {
  echo ":p3,4"
  echo ":t40"
  echo "$line"
  echo "$line"
  echo "$line。"
}
idle_demo() { faded; echo ":e"; }
idle_long() { faded; pages 2000; echo ":e"; }
music_demo() { echo ":mr1,0,999"; faded; echo ":e"; }
music_long() { echo ":mr1,0,999"; faded; pages 2000; echo ":e"; }
# Out of the title mode, a first page, then the read pages and an unread line.
skip_pages() {
  echo ":gc1"
  echo ":dn"
  echo "はじめの頁。@"
  for p in $(seq "$1"); do
    # A long story cuts its page history now and then.
    if [ $((p % 500)) -eq 499 ]; then echo ":dp"; page | tail -n 4; else page; fi
  done
  echo "ここはまだ読んでいない。"
  echo ":e"
}
skip_demo() { skip_pages 200; }
skip_long() { skip_pages 2000; }
declare -A skipPages=([demo]=200 [long]=2000)
for s in demo long; do
  story "start-$s" "" "start_$s"
  story "idle-$s" "" "idle_$s"
  # Lines 4-6 of the demo's header list its two MIDI files: none named.
  story "silent-$s" '4,6c0' "idle_$s"
  story "music-$s" "" "music_$s"
  story "skip-$s" "" "skip_$s" $((3 + 5 * ${skipPages[$s]}))
done

# --- running the reader -----------------------------------------------------------------------
start() {  # build story → $reader
  (cd "$work/stories/$2" && exec "$1/tovalune") >>"$work/reader.log" 2>&1 &
  reader=$!
}
stop() {
  kill "$reader" 2>/dev/null || true
  wait "$reader" 2>/dev/null || true
  reader=""
}
window() { timeout 10 xdotool search --sync --onlyvisible --name '^トヴァルネ$' | head -n1; }
# CPU time (ns) and times run of all the reader's threads.
sched() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1; n += $3} END {print ns + 0, n + 0}'; }

# results: one file per figure, story and build, a value per line.
note() { echo "$4" >>"$work/results/$1.$2.$3"; }
mkdir -p "$work/results"

# Where the first letter is, for each build (a build's window may differ
# from another's by a pixel or two, and moves the letter with it): the
# window is centred; the strip watched runs from its top left down over the
# menu bar (which never changes once shown) into the first row of text, and
# no further: the rows below begin with the same letter.
declare -a fx fy fh
if wants start; then
  for i in "${!builds[@]}"; do
    start "${builds[$i]}" start-demo
    wid=$(window)
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    fx[$i]=$X
    fy[$i]=$Y
    fh[$i]=$((HEIGHT - 469 + 24))
    "$probe" save "$X" "$Y" 16 "${fh[$i]}" "$work/first.$i.px"
    stop
  done
fi

for run in $(seq "$runs"); do
  for s in demo long; do
    for i in "${!builds[@]}"; do
      b=${builds[$i]}
      if wants start; then
        "$probe" match "${fx[$i]}" "${fy[$i]}" 16 "${fh[$i]}" "$work/first.$i.px" 15 >"$work/first.out" &
        p=$!
        start "$b" "start-$s"
        wait "$p" && note start "$s" "$i" "$(cat "$work/first.out")" || true
        stop
      fi
      if wants skip; then
        start "$b" "skip-$s"
        wid=$(window)
        sleep 2
        xdotool windowfocus "$wid" 2>/dev/null || true
        sleep 0.3
        # Only the story's screen: the menu bar greys out and comes back.
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        read -r lastUpdate updates _ mingap < <("$probe" updates "$wid" 1.5 60 ctrl 0 $((HEIGHT - 469)) "$WIDTH" 469)
        note skip "$s" "$i" "$(awk -v n="${skipPages[$s]}" -v t="$lastUpdate" 'BEGIN {printf "%.0f", (t > 0) ? n * 1000 / t : 0}')"
        note updates "$s" "$i" "$updates"
        note mingap "$s" "$i" "$mingap"
        stop
      fi
      if wants idle; then
        start "$b" "idle-$s"
        wid=$(window)
        sleep 6  # the fade and the letters are done; the reader waits for a click
        read -r ns0 n0 < <(sched "$reader")
        read -r _ idleUpdates _ _ < <("$probe" updates "$wid" 10 10 -)
        read -r ns1 n1 < <(sched "$reader")
        note idle "$s" "$i" "$(awk -v d=$((ns1 - ns0)) 'BEGIN {printf "%.1f", d / 1e6}')"
        note wakeups "$s" "$i" $((n1 - n0))
        note idleupdates "$s" "$i" "$idleUpdates"
        stop
      fi
      if wants memory; then
        for kind in silent music; do
          start "$b" "$kind-$s"
          sleep 8
          note "mem-$kind" "$s" "$i" "$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$reader/status")"
          stop
        done
      fi
      if wants xcpu; then
        start "$b" "start-$s"
        sleep 3
        # From the threads' schedstat, in nanoseconds: the clock ticks of
        # /proc/PID/stat are too coarse for an X server's fraction of a percent.
        read -r r0 _ < <(sched "$reader")
        read -r x0 _ < <(sched "$xvfb")
        sleep 8
        read -r r1 _ < <(sched "$reader")
        read -r x1 _ < <(sched "$xvfb")
        note cpu "$s" "$i" "$(awk -v d=$((r1 - r0)) 'BEGIN {printf "%.3f", 100 * d / 8e9}')"
        note xcpu "$s" "$i" "$(awk -v d=$((x1 - x0)) 'BEGIN {printf "%.3f", 100 * d / 8e9}')"
        stop
      fi
    done
  done
done

# --- the table --------------------------------------------------------------------------------
declare -A caption=(
  [start]="start to first letter (ms)"
  [skip]="Ctrl skip (pages/s)"
  [updates]="  screen updates in the skip"
  [mingap]="  shortest gap between updates (ms)"
  [idle]="CPU over 10 s at a click wait (ms)"
  [wakeups]="  threads run in those 10 s"
  [idleupdates]="  screen updates in those 10 s"
  [mem-silent]="peak memory, no music (MB)"
  [mem-music]="peak memory, music playing (MB)"
  [cpu]="reader CPU while letters appear (%)"
  [xcpu]="X server CPU while letters appear (%)"
)
stat() {  # median (fastest-slowest) of a results file, or n/a
  [ -s "$1" ] || { echo "n/a"; return; }
  sort -g "$1" | awk '{v[NR] = $1} END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g (%g-%g)", m, v[1], v[NR] }'
}
median() { [ -s "$1" ] && sort -g "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "runs: $runs; builds: ${builds[*]}"
for i in "${!builds[@]}"; do echo "  [$i] ${builds[$i]}"; done
for f in start skip updates mingap idle wakeups idleupdates mem-silent mem-music cpu xcpu; do
  for s in demo long; do
    [ -e "$work/results/$f.$s.0" ] || continue
    out=$(printf '%-40s %-5s' "${caption[$f]}" "$s")
    base=$(median "$work/results/$f.$s.0" || true)
    for i in "${!builds[@]}"; do
      out+=$(printf '  [%d] %-24s' "$i" "$(stat "$work/results/$f.$s.$i")")
      if [ "$i" -gt 0 ]; then
        m=$(median "$work/results/$f.$s.$i" || true)
        out+=$(awk -v a="$base" -v b="$m" 'BEGIN {if (a != "" && b != "" && a + 0 != 0) printf " %.2fx", b / a; else printf " -"}')
      fi
    done
    echo "$out"
  done
done
