#!/usr/bin/env bash
# Runs one fuzz target for a given time (libFuzzer, sanitizer build).
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#       TARGET is the name of fuzz/TARGET_fuzz.cpp (loader, step, picture,
#       midi, ...). Builds build-asan (clang, sanitizers, fuzz targets) when
#       needed, makes the seeds, fuzzes for SECONDS on one core and prints the
#       executions and findings. The corpus grows in build-asan/fuzz/corpus/,
#       findings land in build-asan/fuzz/findings/TARGET/. Exit status 1 when
#       the run found something. The fuzzer runs at low priority and its limit
#       per input (-timeout=20) is wall time: other work at normal priority on
#       the same cores can starve it into a false timeout.
#   scripts/fuzz.sh --seeds-only TARGET BINARY
#       Runs the built target once over its seeds (the test suite does this).
#
# Seeds: the demo story (its scenario whole for the loader, its body in pieces
# for the step, its pictures, its MIDI files) and small files made here. A
# target of its own kind can bring more seeds in fuzz/seeds/TARGET/.
set -euo pipefail
if [ "${1:-}" = "--seeds-only" ] && [ $# -ge 3 ]; then set -- "$1" "$2" "$(readlink -f "$3")" "${@:4}"; fi
cd "$(dirname "$0")/.."
root=$(pwd)

seeds_only=0
if [ "${1:-}" = "--seeds-only" ]; then
  seeds_only=1
  target=$2
  bin=$3
  build=$(dirname "$(dirname "$bin")")
  shift 3
else
  [ $# -ge 2 ] || { sed -n '2,18p' "$0"; exit 2; }
  target=$1
  seconds=$2
  shift 2
  build=$root/build-asan
  scripts/bootstrap.sh "$build" --sanitize "fuzz_$target" >/dev/null
  bin=$build/fuzz/fuzz_$target
fi
demo=$build/demo/tova_data
[ -x "$bin" ] || { echo "fuzz: no target $bin" >&2; exit 2; }
[ -f "$demo/tovalune.dat" ] || { echo "fuzz: no demo story in $demo" >&2; exit 2; }

seeds=$build/fuzz/seeds/$target
rm -rf "$seeds"
mkdir -p "$seeds"

# The demo scenario as lines of bytes (code page 932, CR LF).
scenario_body() {
  # Skips the header: three lines, three counted lists, the start line and
  # four more lines.
  LC_ALL=C awk 'BEGIN { RS = "\r\n" }
    NR <= 3 { next }
    state < 3 && skip == 0 { skip = $0 + 1; state++ }
    skip > 0 { skip--; next }
    head < 5 { head++; next }
    { printf "%s\r\n", $0 }' "$demo/tovalune.dat"
}
small_scenario() {
  printf 'sn\r\nt\r\nt\r\n0\r\n0\r\n1\r\nbg_sky.bmp\r\n1\r\n-\r\n-\r\n-\r\n-\r\n'
  printf '%s\r\n' "$@"
}

case $target in
  loader)
    cp "$demo/tovalune.dat" "$seeds/demo"
    small_scenario ':gc1' 'a' ':k1' ':gc2' 'b' >"$seeds/labels"
    small_scenario ':gc1' ':GC1' >"$seeds/duplicate"
    printf 'sn\r\nt\r\nt\r\n99999999999\r\n' >"$seeds/count"
    printf 'sn\r\n' >"$seeds/short"
    ;;
  step)
    scenario_body >"$seeds/demo"
    # The body in pieces of 40 lines, each a reading of its own.
    scenario_body | LC_ALL=C split -l 40 - "$seeds/demo-part-"
    printf ':gc1\r\nA\\\r\n:j-1\r\n' >"$seeds/jump"
    printf ':wd100\r\nB<\r\n:w1000\r\n' >"$seeds/waits"
    printf 'C\\\r\nD\\\r\n\0\0\4\x0a\x0a\x0b\x14\x0d\x0c' >"$seeds/events"
    ;;
  picture)
    for f in "$demo"/*.bmp "$demo"/*.jpg "$demo"/bg_*.dat; do
      [ -f "$f" ] && cp "$f" "$seeds/$(basename "$f")"
    done
    for form in "bmp:BMP3:8" "bmp:BMP3:4" "bmp:BMP3:1" "bmp:BMP:32" "jpg:JPEG:8" "gif:GIF:8" "png:PNG:8"; do
      IFS=: read -r ext fmt depth <<<"$form"
      convert -size 3x2 xc:'#804020' -depth 8 ${depth:+-type TrueColor} "$fmt:$seeds/small-$fmt-$depth.$ext" 2>/dev/null || true
    done
    convert -size 5x3 gradient: -colors 4 -compress RLE "BMP3:$seeds/rle.bmp" 2>/dev/null || true
    ;;
  midi)
    for f in "$demo"/*.mid; do cp "$f" "$seeds/$(basename "$f")"; done
    # Format 0, one note, a tempo change and a system-exclusive message.
    printf 'MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x1d\0\xff\x51\3\7\xa1\x20\0\xf0\3\x7e\x7f\xf7\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0' >"$seeds/small.mid"
    ;;
  bookmark)
    # fuzz/seeds/bookmark holds a bookmark the reader saved on the demo's
    # second page; a cut copy of it is a truncated file.
    head -c 300 "$root/fuzz/seeds/bookmark/demo-page2.dat" >"$seeds/truncated"
    ;;
  endings)
    printf '0,0,0\r\n' >"$seeds/none"
    printf '3,0,0\r\n' >"$seeds/first"
    printf '7,7,1\r\n' >"$seeds/many"
    printf '1,2\r\n' >"$seeds/short"
    ;;
esac
if [ -d "$root/fuzz/seeds/$target" ]; then cp -r "$root/fuzz/seeds/$target/." "$seeds/"; fi
[ -n "$(ls -A "$seeds")" ] || { echo "fuzz: no seeds for $target" >&2; exit 2; }

# Scenario targets: the demo's command words as a dictionary.
# The step target keeps one engine for every input, whose caches grow from
# input to input: libFuzzer's look for a leak after each input would run most
# of them twice. Leaks are still reported when the run ends.
leaks=()
if [ "$target" = step ]; then leaks=(-detect_leaks=0); fi

dict=()
if [ "$target" = loader ] || [ "$target" = step ]; then
  LC_ALL=C grep -aoE '^:[^0-9,&]{1,3}' "$demo/tovalune.dat" | LC_ALL=C sort -u |
    LC_ALL=C od -An -v -tx1 -w1 | awk '
      BEGIN { s = "" }
      { if ($1 == "0a") { if (s != "") print "\"" s "\""; s = "" } else s = s "\\x" $1 }' >"$build/fuzz/$target.dict"
  printf '"\\x0d\\x0a"\n"\\\\"\n"<"\n","\n' >>"$build/fuzz/$target.dict"
  dict=(-dict="$build/fuzz/$target.dict")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
if ((seeds_only)); then
  # Every seed once; any report fails. A target that keeps one engine for
  # every input also reads each seed on a fresh engine and compares
  # (TOVA_FUZZ_COMPARE), so a state one input leaves behind cannot go unseen.
  TOVA_FUZZ_COMPARE=1 exec "$bin" -runs=0 -timeout=60 "$seeds"
fi

corpus=$build/fuzz/corpus/$target
findings=$build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
log=$build/fuzz/$target.log
echo "fuzz: $target for $seconds s (corpus $corpus, log $log)"
status=0
# Every input of the step target frees screen-sized images; in the allocator's
# default 256 MB quarantine each new one is fresh memory to fault in. A short
# quarantine still catches a use just after a free and runs half as fast again.
# Allocation stacks of three frames save the unwinding on each of its many
# allocations (a finding is run again with full stacks to read it).
if [ "$target" = step ]; then export ASAN_OPTIONS="quarantine_size_mb=8:malloc_context_size=3${ASAN_OPTIONS:+:$ASAN_OPTIONS}"; fi
nice "$bin" "${dict[@]}" "${leaks[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
rate=$(grep -o 'exec/s: *[0-9]*' "$log" | tail -n1 | grep -o '[0-9]*$' || echo "?")
# Inputs that only ran long (slow-unit-*, over 10 s) are kept for a look but
# are no findings; crashes, timeouts, leaks and memory exhaustion are.
found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
echo "fuzz: $target: $runs executions (last $rate exec/s), corpus $(ls "$corpus" | wc -l) inputs, $found findings"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|runtime error|Test unit written|==[0-9]+==' "$log" | head -n 20 >&2 || true
  exit 1
fi
