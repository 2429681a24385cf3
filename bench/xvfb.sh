# Sourced by the whole-process benchmarks: a work folder ($work) and an Xvfb
# of their own ($xvfb, DISPLAY set, the platform and runtime folder the
# reader wants), both gone at the exit with the reader ($reader) and any
# other process named in $helpers.
#   source bench/xvfb.sh NAME   # the work folder is $TMPDIR/tova-NAME-XXXXXX
work=$(mktemp -d "${TMPDIR:-/tmp}/tova-$1-XXXXXX")
xvfb=""
reader=""
helpers=()
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  local h
  for h in "${helpers[@]}"; do kill "$h" 2>/dev/null || true; done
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
