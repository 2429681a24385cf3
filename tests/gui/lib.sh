# Shared by the end-to-end tests: an Xvfb of their own, a temporary work
# folder, data folders written as the reader's files are, and helpers to wait
# for windows and read screenshots. Sourced with the path of tovalune as $1.
bin=$(readlink -f "$1")
build_dir=$(dirname "$bin")
shots="$build_dir/Testing"
mkdir -p "$shots"

work=$(mktemp -d "${TMPDIR:-/tmp}/tova-e2e-XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- an X server of our own on a free display ---------------------------------
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  if [ -s "$work/display" ]; then
    DISPLAY=":$(head -n1 "$work/display")"
    return
  fi
  # No -displayfd: take the first display without a socket or a lock.
  kill "${pids[-1]}" 2>/dev/null || true
  local n
  for n in $(seq 90 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
    pids+=($!)
    for i in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.05
    done
    DISPLAY=":$n"
    return
  done
  fail "no free X display"
}
start_xvfb
export DISPLAY
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done' || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A session bus of our own, as a desktop has: without one the sound library's
# bus client tries to start one for the X display itself, forking from the
# reader's sound thread.
DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=4 4>"$work/dbus.pid") ||
  fail "no session bus"
pids+=("$(cat "$work/dbus.pid")")
export DBUS_SESSION_BUS_ADDRESS

export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

root_id=$(xwininfo -root | awk '/Window id:/ {print $4}')
root_id=$((root_id))

# --- helpers --------------------------------------------------------------------
# A data folder whose scenario holds the given lines (UTF-8 here), written as
# the reader's files are: code page 932 with CR LF.
make_folder() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir/tova_data"
  printf '%s\n' "$@" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$dir/tova_data/tovalune.dat"
  echo "$dir"
}

# Starts the reader in a folder; a time limit (READER_TIME_LIMIT seconds,
# default 60) keeps it from outliving the test. Further arguments go to the
# reader.
start_reader() {
  (cd "$1" && exec timeout "${READER_TIME_LIMIT:-60}" "$bin" "${@:2}") >"$1/reader.log" 2>&1 &
  reader_pid=$!
  pids+=("$reader_pid")
}

# The visible window whose title matches the regular expression, waiting for it.
wait_window() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}

# Visible windows other than the root.
visible_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [ "$w" -eq "$root_id" ] || echo "$w"
  done
}

# Waits up to $2 seconds for the process to end and sets exit_status; fails
# when it still runs.
wait_exit() {
  local pid=$1 i
  for i in $(seq $(($2 * 20))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && return 1
  exit_status=0
  wait "$pid" || exit_status=$?
}

# Mean brightness (0..1) of a w x h + x + y part of a picture.
mean_of() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
# Number of dark pixels (below half brightness) in a part of a picture.
dark_pixels() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }


# Fails when the reader started in the folder $1 wrote a sanitizer report (the
# checked build) or died of a signal; $2 says when.
no_crash_report() {
  local log="$1/reader.log"
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer|Segmentation fault|Aborted' "$log"; then
    grep -E -A30 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" | head -n 60 >&2
    fail "$2: the reader crashed or wrote a sanitizer report (log $log)"
  fi
}
