#!/usr/bin/env bash
# End to end: a player's walk through every menu and the popup menu, again
# and again, in the real window, in each state a story goes through. Five
# rounds of the same small story, each from the title to its end:
#   title (waiting, then its choice shown) -> text running (slow letters) ->
#   waiting for a click -> hidden text -> read-back -> bookmark screen (save)
#   -> after a load -> fast-forward -> choice shown -> the end ->
#   back to the title (the last round quits through 終了 instead).
# In every state a menu of the bar is opened (in the first round all of them
# with their submenus) and, where the reader offers it, the popup; the first
# two rounds use every item of both, the other three pass through the
# reading states only. The text hook tells where the story stands; the menus
# and boxes are found as the reader's own windows, so the walk waits on what
# it sees, never longer than a bound. A key or click that falls in the
# reader's pacing gate is pressed again, as a player would (counted in the
# closing line). The reader must never crash, write a sanitizer report
# (checked build), stop answering or end early; the quit item ends it with
# exit status 0 and the read marks saved.
# Usage: menus_and_popup.sh <path of tovalune>
set -euo pipefail

READER_TIME_LIMIT=600
source "$(dirname "$0")/lib.sh"

slow=("ゆっくり現れる一行目の文で、文字は一つずつ描かれていく" "ゆっくり現れる二行目の文で、その間にもメニューは開く"
  "ゆっくり現れる三行目の文は、ここで読者を待つ。")
body=(":k第一章")
for i in $(seq 2 9); do body+=(":　準備の行 $i"); done
body+=(":　この十行目は、タイトルに戻ると題名への飛び先に置き換わる。" ":gc492" ":p1,0" "題名の頁です。"
  ":hf1,はじめから,1" ":@" ":dn" ":dp" "一ページ目の文です。@" ":t50" "${slow[@]}" "二ページ目の終わりです。@" ":t25"
  "分かれ道です" ":hf2,左の道,1,右の道,1" "選んだ後の頁です。@" "最後の頁です。" ":e")
dir=$(make_folder story sn "メニューの試験" "作者" 0 0 1 grey.bmp 1 - - - - "${body[@]}")
convert -size 700x480 xc:'#606060' "bmp3:$dir/tova_data/grey.bmp"
convert -size 705x472 "xc:rgb(20,120,40)" "bmp3:$dir/tova_data/siori.dat"
convert -size 705x472 "xc:rgb(20,40,120)" "bmp3:$dir/tova_data/siori2.dat"
text="$dir/text.txt"

start_reader "$dir" --text-out "$text"
win=$(wait_window '^トヴァルネ$') || true
[ -n "$win" ] || fail "no window titled トヴァルネ: $(cat "$dir/reader.log")"
wait_text "$text" "題名の頁です。" || fail "the title was not shown: $(cat "$dir/reader.log")"

where="start"
# A failure keeps a screenshot of what the walk saw last.
fail() {
  import -window root "$shots/menus_failure.png" 2>/dev/null || true
  echo "FAIL: $* (screenshot menus_failure.png)" >&2
  exit 1
}
actions=0 menus_opened=0 popups_opened=0 retries=0

# --- where the reader is and whether it is well --------------------------------------
# Fails unless the reader still runs and shows no box the walk did not ask for.
check() {
  kill -0 "$reader_pid" 2>/dev/null || {
    no_crash_report "$dir" "$where"
    fail "$where: the reader ended: $(tail -n 20 "$dir/reader.log")"
  }
  local boxes
  boxes=$(open_boxes)
  [ -z "$boxes" ] || fail "$where: a box the walk did not ask for: ${boxes#* }"
  actions=$((actions + 1))
}

# How often the hook has shown a row holding the text.
shown() { grep -cF -- "$1" "$text" || true; }

# Notes how often each text has been shown so far: read_until then waits for
# one more showing.
declare -A base
expect_more() {
  local t
  for t in "$@"; do base[$t]=$(shown "$t"); done
}
# Reads on until the text has been shown once more than when expect_more
# noted it: a click, and another one when the reader has shown nothing new
# for a while (a click in the pause after a page end, or while a step runs,
# is rightly ignored).
read_until() {
  local i size last_size=-1 quiet=0 n=$((${base[$1]:-0} + 1))
  for i in $(seq 400); do
    (($(shown "$1") >= n)) && return 0
    size=$(stat -c %s "$text")
    if ((size == last_size)); then quiet=$((quiet + 1)); else quiet=0; fi
    last_size=$size
    if ((i == 1 || quiet >= 16)); then
      (($(shown "$1") >= n)) && return 0
      xdotool mousemove "$screen_x" "$screen_y" click 1
      quiet=0
    fi
    sleep 0.05
  done
  fail "$where: '$1' was not shown again: $(tail -n 5 "$text")"
}

# --- menus ----------------------------------------------------------------------------
# Runs "$@" and waits for a menu that was not open before; sets m_x, m_y,
# m_w, m_h to its place. Fails after $menu_wait seconds.
menu_wait=10
open_new_menu() {
  local before i id x y w h
  before=$(open_menus | cut -d' ' -f1)
  "$@"
  for i in $(seq $((menu_wait * 20))); do
    while read -r id x y w h; do
      [ -n "$id" ] && ! grep -qx "$id" <<<"$before" || continue
      m_x=$x m_y=$y m_w=$w m_h=$h
      menus_opened=$((menus_opened + 1))
      return 0
    done < <(open_menus)
    sleep 0.05
  done
  return 1
}
# Clicks item $1 of the $2 items of the menu last opened (items are of one
# height: the menu's height shared out).
click_item() {
  xdotool mousemove $((m_x + m_w / 2)) $((m_y + (2 * $1 - 1) * m_h / (2 * $2))) click 1
}
# Escape until no menu is open, and once more: a menu closed by Escape
# leaves its bar with the keyboard (as on any desktop), and the next Escape
# hands the keys back to the reading screen, which ignores it.
close_menus() {
  local i
  for i in $(seq 20); do
    if [ -z "$(open_menus)" ]; then
      ((i == 1)) || xdotool key Escape
      return 0
    fi
    xdotool key Escape
    sleep 0.05
  done
  fail "$where: the menus do not close"
}
click_caption() { xdotool mousemove "${captions[$1]}" "$bar_y" click 1; }
# Opens the menu of caption $1 (0 しおり, 3 設定) and, for each further
# argument "i/n", clicks item i of n of the menu last opened; an item with a
# submenu opens it.
menu_path() {
  local where0=$where step
  where="$where0: caption $1"
  open_new_menu click_caption "$1" || fail "$where: the menu did not open"
  shift
  while (($#)); do
    step=$1
    shift
    where="$where, item $step"
    if (($#)); then
      open_new_menu click_item "${step%/*}" "${step#*/}" || fail "$where: the submenu did not open"
    else
      click_item "${step%/*}" "${step#*/}"
    fi
  done
  where=$where0
}
# Every menu of the bar opened and closed again: しおり, 設定 and its four
# submenus (the first round); one of them, another in each state and round
# (the other rounds).
walk_bar() {
  if ((round > 1)); then
    local k=$(((round * 3 + state) % 6))
    state=$((state + 1))
    case $k in
      0) menu_path 0 ;;
      1) menu_path 3 ;;
      *) menu_path 3 "$((k - 1))/6" ;;
    esac
    close_menus
    check
    return
  fi
  local i
  menu_path 0
  close_menus
  check
  menu_path 3
  local top_x=$m_x top_y=$m_y top_w=$m_w top_h=$m_h
  for i in 1 2 3 4; do
    m_x=$top_x m_y=$top_y m_w=$top_w m_h=$top_h
    open_new_menu click_item "$i" 6 || fail "$where: 設定, submenu $i did not open"
  done
  close_menus
  check
}
# The popup at the screen; fails when it does not come.
open_popup() {
  open_new_menu xdotool mousemove "$screen_x" "$screen_y" click 3 || {
    import -window root "$shots/menus_no_popup.png"
    fail "$where: the popup did not open (screenshot menus_no_popup.png)"
  }
  popups_opened=$((popups_opened + 1))
}
# Item $1 of the popup's five.
popup_item() {
  open_popup
  click_item "$1" 5
}

# --- boxes --------------------------------------------------------------------------------
# Answers the box titled $1 with Return (yes, OK) or Escape (no, cancel) and
# waits until it is gone. Without a window manager nobody gives the main
# window its focus back, and its menu bar then opens no menu until a key
# reaches it: the walk focuses the window and presses Escape, which the
# reading screen ignores.
answer() {
  local box i
  box=$(wait_box "$1") || fail "$where: no box titled $1"
  for i in $(seq 200); do
    # A key that comes before the box is ready to take it is lost: again
    # every second.
    ((i % 20 == 1)) && { xdotool key --window "$box" "$2" 2>/dev/null || true; }
    if ! open_boxes | grep -q "^$box "; then
      kill -0 "$reader_pid" 2>/dev/null || return 0
      xdotool mousemove "$screen_x" "$screen_y"
      xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool key Escape
      return 0
    fi
    sleep 0.05
  done
  fail "$where: the box $1 does not close"
}

# --- the screen -----------------------------------------------------------------------------
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  menu_h=$((HEIGHT - 469))
  screen_x=$((X + WIDTH / 2))
  screen_y=$((Y + menu_h + 150))
  # The text screen inside its border.
  sx=$((X + 2))
  sy=$((Y + menu_h + 2))
}
# Bright pixels (the white letters) in the top rows of the text screen.
letters_shown() {
  local shot="$work/letters.png"
  import -window root -crop "600x120+$sx+$sy" +repage "$shot"
  convert "$shot" -colorspace Gray -threshold 80% -format '%[fx:round(mean*w*h)]' info:
}
# The bookmark screen (its green background) covers the text screen.
bookmarks_shown() {
  local g
  g=$(import -window root -crop "100x40+$((sx + 560))+$((sy + 400))" +repage png:- | convert - -format '%[fx:mean.g]' info:)
  at_least "$g" 0.4
}
# Read-back's control strip (blue buttons) lies at the foot of the screen.
readback_shown() {
  local rgb
  rgb=$(import -window root -crop "20x8+$((sx + 34))+$((sy + 439))" +repage png:- |
    convert - -format '%[fx:mean.r] %[fx:mean.b]' info:)
  at_least "${rgb#* }" 0.5 && at_most "${rgb% *}" 0.3
}
# Waits until the condition $1 holds, for $2 seconds at most (default 10).
waits_for() {
  local end=$((SECONDS + ${2:-10}))
  while ((SECONDS <= end)); do
    eval "$1" && return 0
    sleep 0.05
  done
  return 1
}

# Full screen mode $1 (2 最大, 3 中, 4 小) through 設定 → 全画面化, then back
# to the window through the bar that comes at the top edge: 通常画面.
full_screen_and_back() {
  local x0=$X y0=$Y w0=$WIDTH rel=$((captions[3] - X)) i
  menu_path 3 4/6 "$1/4"
  waits_for '[ "$(xdotool getwindowgeometry --shell "$win" | grep -c "^X=0$")" -eq 1 ]' ||
    fail "$where: full screen $1 did not cover the screen"
  check
  import -window root "$shots/menus_fullscreen_$1.png"
  for i in $(seq 10); do
    xdotool mousemove "$rel" 3 mousemove "$rel" 0
    sleep 0.2
    menu_wait=1
    if open_new_menu xdotool mousemove "$rel" $((menu_h / 2)) click 1; then
      menu_wait=10
      open_new_menu click_item 4 6 || fail "$where: 全画面化 did not open in full screen"
      click_item 1 4
      break
    fi
    menu_wait=10
  done
  waits_for 'eval "$(xdotool getwindowgeometry --shell "$win")"; [ "$WIDTH" -eq "$w0" ] && [ "$X" -eq "$x0" ] && [ "$Y" -eq "$y0" ]' ||
    fail "$where: 通常画面 did not bring the window back from full screen $1"
  geometry
  check
}

geometry
find_captions "$win"
((${#captions[@]} == 6)) || fail "expected 6 captions on the menu bar, found ${#captions[@]}"
import -window root "$shots/menus_title.png"
bookmark="$dir/tova_data/save1.dat"
base["題名の頁です。"]=0

for round in 1 2 3 4 5; do
  state=0
  # The first two rounds use every item; the others pass through the
  # reading states only, opening a menu and the popup in each.
  full=$((round <= 2))
  # --- the title: waiting for a click, then its choice -------------------------------
  where="round $round, title"
  echo "${SECONDS}s: round $round"
  read_until "題名の頁です。"
  walk_bar
  click_caption 2  # 文字を消す
  check
  click_caption 2  # 文字を表す
  check
  xdotool mousemove "$screen_x" "$screen_y" click 3  # no popup in the title
  close_menus
  if ((round == 1)); then
    menu_path 0 3/3  # タイトルに戻る, answered no
    answer "タイトルに戻る" Escape
    check
  fi
  xdotool mousemove "$screen_x" "$screen_y" click 1  # the title's choice
  where="round $round, title's choice"
  walk_bar
  expect_more "一ページ目の文です。" "${slow[0]}" "${slow[2]}"
  # The choice by its digit, pressed again when it is lost, as a player
  # would: right after a menu closed (no window manager), the reader at times
  # does not find the digit held when it takes the key.
  for i in 1 2 3 4 5; do
    press 1
    waits_for '(($(shown "一ページ目の文です。") > base[一ページ目の文です。]))' 3 && break
    retries=$((retries + 1))
  done
  read_until "一ページ目の文です。"

  # --- text running: the slow page, its letters drawn while the menus open -------------
  where="round $round, text running"
  read_until "${slow[0]}"
  walk_bar
  click_caption 5  # 終了, cancelled: asked inside the step
  answer "終了確認" Escape
  check
  # A right click while the step runs is held until the step's end: the
  # popup then comes.
  open_popup
  (($(shown "${slow[2]}") > base[${slow[2]}])) || fail "$where: the popup came before the page's end"
  close_menus
  check

  # --- waiting for a click: the popup again and again, and each of its items ----------
  echo "${SECONDS}s: round $round, waiting"
  where="round $round, waiting"
  open_popup
  close_menus
  press KP_Decimal  # hidden
  check
  press space  # shown, not read on
  check
  ((full)) && before=$(letters_shown)
  popup_item 4  # 文字を消す
  where="round $round, hidden text"
  if ((full)); then
    waits_for '(($(letters_shown) * 4 < before))' || fail "$where: the text did not go ($before bright pixels before)"
  fi
  ((round == 1)) && import -window root "$shots/menus_hidden.png"
  walk_bar
  click_caption 2  # 文字を表す
  if ((full)); then
    waits_for '(($(letters_shown) * 4 >= before * 3))' || fail "$where: the text did not come back"
  fi
  check

  where="round $round, read-back"
  popup_item 5  # 読み返し
  ((round == 1)) && sleep 0.3 && import -window root "$shots/menus_readback.png"
  walk_bar
  xdotool mousemove "$screen_x" "$screen_y" click 3  # a page further back: there is none
  check
  waits_for readback_shown || fail "$where: no read-back strip"
  # Back to the page; a key that falls in the pacing gate after the right
  # click is rightly ignored, and the player presses again.
  for i in $(seq 10); do
    press Return
    waits_for '! readback_shown' 2 && break
    retries=$((retries + 1))
  done
  readback_shown && fail "$where: Return does not leave the read-back"
  check

  if ((full)); then
    where="round $round, bookmark screen"
    popup_item 1  # しおりをはさむ
    waits_for bookmarks_shown || fail "$where: the bookmark screen did not open"
    ((round == 1)) && import -window root "$shots/menus_bookmarks.png"
    walk_bar
    xdotool mousemove $((sx + 100)) $((sy + 46)) click 1  # slot 1
    answer "しおりをはさむ" Return
    [ -s "$bookmark" ] || fail "$where: save1.dat was not written"
    check

    # The rest of the bar's items, shared out between the two rounds.
    where="round $round, the bar's items"
    case $round in
      1)
        menu_path 3 1/6 2/2  # 高速
        check
        menu_path 3 1/6 1/2  # 通常
        check
        click_caption 4  # バージョン情報
        answer "トヴァルネ　バージョン情報" Escape
        click_caption 5  # 終了, cancelled
        answer "終了確認" Escape
        check
        menu_path 3 2/6 2/4  # 音楽: 中
        check
        menu_path 3 3/6 3/4  # 効果音: 小
        check
        menu_path 0 1/3  # しおりをはさむ from the bar, closed by the right button
        waits_for bookmarks_shown || fail "$where: the bookmark screen did not open"
        xdotool mousemove "$screen_x" "$screen_y" click 3
        check
        full_screen_and_back 2
        ;;
      2)
        menu_path 3 2/6 4/4  # 音楽: 消音
        check
        menu_path 3 3/6 4/4  # 効果音: 消音
        check
        menu_path 3 2/6 1/4  # 音楽: 大
        check
        menu_path 3 3/6 1/4  # 効果音: 大
        check
        menu_path 0 2/3  # しおりをはさんだ所から読む from the bar, closed likewise
        waits_for bookmarks_shown || fail "$where: the bookmark screen did not open"
        xdotool mousemove "$screen_x" "$screen_y" click 3
        check
        full_screen_and_back 3
        full_screen_and_back 4
        ;;
    esac

    echo "${SECONDS}s: round $round, load"
    where="round $round, after a load"
    popup_item 2  # しおりをはさんだ所から読む
    waits_for bookmarks_shown || fail "$where: the bookmark screen did not open"
    xdotool mousemove $((sx + 100)) $((sy + 46)) click 1  # slot 1
    answer "しおりをはさんだ所から読む" Return
    check
    walk_bar
    open_popup
    close_menus
    check
  fi

  # --- the fast-forward: from the popup, or from the bar in even rounds ----------------
  where="round $round, fast-forward"
  expect_more "分かれ道です"
  if ((round % 2)); then popup_item 3; else click_caption 1; fi
  if ((round > 1)); then
    # All of it was read in the first round: the fast-forward runs to the
    # choice by itself and waits there, the bar's menus and the popup off.
    # It is refused while a redraw of the page is still due (the step that
    # does it fell in the pacing gate): a click does the redraw, and the
    # player asks again.
    for i in 1 2 3 4 5; do
      waits_for '(($(shown "分かれ道です") > base[分かれ道です]))' 3 && break
      ((i < 5)) || fail "$where: the fast-forward did not reach the choice"
      retries=$((retries + 1))
      xdotool mousemove "$screen_x" "$screen_y" click 1
      sleep 0.3
      (($(shown "分かれ道です") > base[分かれ道です])) && break
      if ((round % 2)); then popup_item 3; else click_caption 1; fi
    done
    click_caption 0
    xdotool mousemove "$screen_x" "$screen_y" click 3
    close_menus
    check
  fi
  # In the first round the next line is unread: the fast-forward stops before
  # it, and a click reads on.

  # --- the choice, then the end ------------------------------------------------------------
  echo "${SECONDS}s: round $round, choice"
  where="round $round, choice"
  read_until "分かれ道です"
  if ((round == 1)); then
    walk_bar
    xdotool mousemove "$screen_x" "$screen_y" click 3  # no popup while choices wait
    close_menus
    menu_path 3 5/6  # 自動で読む: choices wait all the same
    check
  fi
  expect_more "選んだ後の頁です。" "最後の頁です。"
  # The second choice by its digit; a key that falls in the pacing gate (the
  # fast-forward's timer steps at the choice) is pressed again.
  for i in 1 2 3 4 5; do
    press 2
    waits_for '(($(shown "選んだ後の頁です。") > base[選んだ後の頁です。]))' 3 && break
    retries=$((retries + 1))
  done
  read_until "選んだ後の頁です。"
  read_until "最後の頁です。"
  where="round $round, the end"
  walk_bar
  open_popup
  close_menus
  check
  ((round == 5)) && break
  expect_more "題名の頁です。"
  menu_path 0 3/3  # タイトルに戻る
  answer "タイトルに戻る" Return
done

# Quit through the menu: exit status 0, read marks saved.
where="quit"
click_caption 5
answer "終了確認" Return
wait_exit "$reader_pid" 60 || fail "quit: the reader still runs"
no_crash_report "$dir" quit
echo "${SECONDS}s: $actions actions in five rounds; $menus_opened menus opened, $popups_opened of them the popup; $retries inputs repeated; exit status $exit_status"
[ "$exit_status" -eq 0 ] || fail "quit: exit status $exit_status: $(tail -n 20 "$dir/reader.log")"
[ "$(stat -c %s "$dir/tova_data/Rech.dat")" -eq 25001 ] || fail "quit: no read marks saved"
echo "PASS"
