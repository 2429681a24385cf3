# Shared by the end-to-end tests: an Xvfb of their own, a temporary work
# folder, data folders written as the reader's files are, and helpers to wait
# for windows and menus and to read screenshots. Sourced with the path of
# tovalune as $1; XVFB_SCREEN (default 1024x768x24) sets the screen's size.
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
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
    Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 2>"$work/xvfb.log" &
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
# The reader's settings (zoom, volumes) of this test only.
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY TOVALUNE_ZOOM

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

# A key as a player types it, to the reading screen (the caller sets
# screen_x and screen_y, a point on it).
press() {
  xdotool mousemove "$screen_x" "$screen_y"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  # Held as a finger holds it, not for the instant of a synthetic press: the
  # digit keys pick a choice only while they are down when the reader takes
  # the key, which may be a moment after it came.
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# The reader's window $1: sets X, Y, WIDTH, HEIGHT, the menu bar's height
# menu_h and the text screen's top left inside its border, sx and sy.
screen_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  menu_h=$((HEIGHT - 469))
  sx=$((X + 2))
  sy=$((Y + menu_h + 2))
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

# Chooses item $3 of 設定 → 全画面化 (1 通常画面, 2 最大, 3 中, 4 小) from the
# menu bar of the window whose top left is ($1, $2): 設定 is the bar's fourth
# caption, at a fixed place; the menus are found where they open.
choose_screen_mode() {
  local x0=$1 y0=$2 item=$3 i id x y w h sub="" sx2 sy2 sw2 sh2 first
  xdotool mousemove $((x0 + 256)) $((y0 + 9)) click 1
  for i in $(seq 40); do
    read -r id x y w h < <(open_menus | head -n 1) || true
    [ -n "${id:-}" ] && break
    sleep 0.05
  done
  [ -n "${id:-}" ] || fail "設定 did not open"
  first=$id
  # 全画面化, the fourth of 設定's items: its submenu opens beside it.
  local row=$((y + 7 * h / (2 * setting_items)))
  xdotool mousemove $((x + w / 2)) "$row"
  for i in $(seq 40); do
    while read -r id sx2 sy2 sw2 sh2; do
      [ "$id" != "$first" ] && sub=$id && break
    done < <(open_menus)
    [ -n "$sub" ] && break
    sleep 0.05
  done
  [ -n "$sub" ] || fail "全画面化 did not open"
  # Along the row into the submenu, then to the item.
  xdotool mousemove $((sx2 + 10)) "$row" mousemove $((sx2 + sw2 / 2)) $((sy2 + (2 * item - 1) * sh2 / 8)) click 1
  sleep 1.5
}

# The items of 設定: the original's five (文章速度, the two volumes, 全画面化,
# 自動で読む) first, then the reader's comforts and ゲームパッド.
setting_items=15

# --- the reader's own windows --------------------------------------------------------
# Every wait below is bounded: what does not come in time fails the caller.

# Waits up to $3 seconds (default 10) until the text hook's file $1 holds a
# row with the fixed text $2 (start the reader with --text-out FILE).
wait_text() {
  local i
  for i in $(seq $((${3:-10} * 20))); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# The reader's visible windows other than the main window (titled with the
# program's name, followed on the bookmark screen by its way), one line each:
# "id x y width height title" (menus have no title of their own: the
# program's name, or nothing). One call of xdotool for all of them: the walk
# asks often.
reader_windows() {
  { xdotool search --onlyvisible --classname '^tovalune$' getwindowname %@ getwindowgeometry --shell %@ 2>/dev/null || true; } |
    awk '/^WINDOW=/ { n++; id[n] = substr($0, 8); next }
         /^X=/ { x[n] = substr($0, 3); next }
         /^Y=/ { y[n] = substr($0, 3); next }
         /^WIDTH=/ { w[n] = substr($0, 7); next }
         /^HEIGHT=/ { h[n] = substr($0, 8); next }
         /^SCREEN=/ { next }
         { name[++m] = $0 }
         END { for (i = 1; i <= n; i++) if (name[i] !~ /^トヴァルネ( — しおり(をはさむ|から読む))?$/) print id[i], x[i], y[i], w[i], h[i], name[i] }'
}

# The reader's open menus (the menu bar's drop-downs, their submenus and the
# popup), one line each: "id x y width height".
open_menus() {
  reader_windows | awk '(NF == 5 || (NF == 6 && $6 == "tovalune")) && $4 > 1 && $5 > 1 { print $1, $2, $3, $4, $5 }'
}

# The reader's boxes (questions, reports), one line each: "id title".
open_boxes() {
  reader_windows | awk 'NF > 6 || (NF == 6 && $6 != "tovalune") { t = $6; for (i = 7; i <= NF; i++) t = t " " $i; print $1, t }'
}

# Waits up to $2 seconds (default 10) for the box titled $1; prints its id.
wait_box() {
  local i line
  for i in $(seq $((${2:-10} * 20))); do
    line=$(open_boxes | awk -v t="$1" '{ id = $1; sub(/^[^ ]+ /, ""); if ($0 == t) { print id; exit } }')
    [ -n "$line" ] && echo "$line" && return 0
    sleep 0.05
  done
  return 1
}

# The centres of the captions on the menu bar of the window $1, found on a
# screenshot: runs of columns with dark pixels, apart by 8 or more. Sets the
# array captions (screen x) and bar_y.
find_captions() {
  local shot="$work/bar.png" menu_h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  menu_h=$((HEIGHT - 469))
  import -window root "$shot"
  mapfile -t captions < <(convert "$shot" -crop "${WIDTH}x$((menu_h - 2))+$X+$Y" +repage -colorspace Gray \
    -threshold 60% -negate -scale "${WIDTH}x1!" -depth 8 txt:- |
    awk -v x0="$X" '
      # Columns darker than the strip'"'"'s plainest column hold a caption.
      NR > 1 { c = $1 + 0; sub(/.*gray\(/, ""); v[c] = $0 + 0; if (NR == 2 || v[c] < min) min = v[c]; w = c + 1 }
      END {
        for (c = 0; c < w; c++) {
          if (v[c] <= min + 8) continue
          if (n == 0 || c - last >= 8) { if (n) print x0 + int((first + last) / 2); first = c; n++ }
          last = c
        }
        if (n) print x0 + int((first + last) / 2)
      }')
  bar_y=$((Y + menu_h / 2))
}


