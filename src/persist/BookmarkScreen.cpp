// The bookmark screen on Picture5: five slots at a time over its background
// picture, the row under the mouse in white, a region at the right that
// switches between slots 1-5 and 6-10, the mouse and the digit keys 1-5 to
// pick, the right button and Esc to close; the arrow keys and the pad move
// the white row for a player without a mouse.
#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "persist/Bookmarks.h"

namespace tova {

namespace {
constexpr Colour kSlotGrey = 0xAAAAAA;
constexpr float kRowHeight = 69;
constexpr float kSlotsRight = 435;
const Text kWindowName = u"トヴァルネ";  // the main window's title

Text twoDigits(int v) { return Text{static_cast<char16_t>(u'0' + v / 10 % 10), static_cast<char16_t>(u'0' + v % 10)}; }

// The slot row under y, 1..5, or 0 between or outside the rows.
int slotRowAt(float y) {
  for (int i = 1; i <= 5; ++i)
    if (kRowHeight * static_cast<float>(i - 1) < y && y < kRowHeight * static_cast<float>(i)) return i;
  return 0;
}
}  // namespace

Text Engine::slotPath(int32 n, const char16_t* ext) const {
  // The quick slot lies beside the ten under a name of its own.
  return st.ScenarioDir + (n == kQuickSlot ? Text(u"qsave") : u"save" + numberText(n)) + ext;
}

void Engine::save_Click() { openBookmarkScreen(1); }
void Engine::load_Click() { openBookmarkScreen(2); }

void Engine::openBookmarkScreen(int16 mode) {
  // Refused, with a word why in the window's status line.
  if (st.RestrictedMode == 1) return Refuse(u"タイトルではしおりを使えません");
  if (st.ReplayMode == 1) return Refuse(ReplayRefusal(u"しおりを使えません"));
  if (st.PageNo == 1) return Refuse(u"最初の頁ではまだしおりを使えません");
  // Closing the screen redraws the page up to where the reader stands.
  st.ReplayMode = 1;
  st.Pages(st.PageNo + 1).startLine = st.LineNo;
  st.ReplayPage = st.PageNo;
  st.BookmarkScreenMode = mode;
  st.SlotBase = 0;
  slotRow_ = 0;
  Savefile_open();
}

void Engine::Savefile_open() {
  const Text background = st.SlotBase == 0 ? u"siori.dat" : st.SlotBase == 5 ? u"siori2.dat" : u"";
  if (!background.empty()) {
    try {
      Picture5->setPicture(pf.graphics.loadPicture(resolvePath(st.ScenarioDir + background)));
    } catch (const RuntimeError& e) {
      // Without its background the screen still lists and loads the slots.
      std::fprintf(stderr, "tovalune: the bookmark screen's background is missing: %s\n", e.what());
      Picture5->setPicture(nullptr);
      Picture5->clear();
    }
  }
  Picture5->setVisible(true);
  // The two backgrounds are the two pages of rows, the same for saving and
  // loading: the window's title says which of the two the screen is for.
  pf.window.setCaption(kWindowName + u" — " + (st.BookmarkScreenMode == 1 ? u"しおりをはさむ" : u"しおりから読む"));
  Picture5->setForeColor(kSlotGrey);
  Picture5->setCurrentX(0);
  Picture5->setCurrentY(12);
  if (st.TextHidden == 1) ShowTextAgain();

  for (int i = 1; i <= 5; ++i) {
    const int32 n = st.SlotBase + i;
    const Text ps = slotPath(n, u".dat");
    st.SlotDateText(i) = u"　　　［日付］　--/--/--　　--:--:--";
    st.SlotPageText(i) = u"　　　［ページ数］　---";
    st.SlotNameText(i).clear();
    if (fileExists(ps, FileKind::Bookmark)) {
      try {
        const BookmarkHeading h = parseBookmarkHeading(readFileBytes(ps, FileKind::Bookmark));
        const BookmarkStamp& d = h.saved;
        st.SlotDateText(i) = u"　　　［日付］　" + twoDigits(d.year) + u"/" + twoDigits(d.month) + u"/" +
                             twoDigits(d.day) + u"　　" + twoDigits(d.hour) + u":" + twoDigits(d.minute) + u":" +
                             twoDigits(d.second);
        st.SlotPageText(i) = u"　　　［ページ数］　" + numberText(h.pageNo);
        st.SlotNameText(i) = u"　　　" + h.excerpt;
      } catch (const std::exception& e) {
        // A slot whose first records cannot be read still shows as taken.
        std::fprintf(stderr, "tovalune: bookmark %s: %s\n", toUtf8(ps).c_str(), e.what());
        st.SlotNameText(i) = u"　　　（読めないしおり）";
      }
    }
    Picture5->setCurrentX(0);
    Picture5->print(st.SlotDateText(i), true);
    Picture5->print(st.SlotPageText(i), true);
    Picture5->print(st.SlotNameText(i), true);
    Picture5->setCurrentY(Picture5->currentY() + 22);
  }
  Picture5->setForeColor(kWhite);
  Picture5->refresh();
}

void Engine::printSlot(int i) {
  Picture5->setCurrentX(0);
  Picture5->setCurrentY(12 + kRowHeight * static_cast<float>(i - 1));
  Picture5->print(st.SlotDateText(i), true);
  Picture5->print(st.SlotPageText(i), true);
  Picture5->print(st.SlotNameText(i), true);
}

void Engine::highlightSlotRow(int row) {
  for (int i = 1; i <= 5; ++i) {
    Picture5->setForeColor(i == row ? kWhite : kSlotGrey);
    printSlot(i);
  }
  Picture5->setForeColor(kWhite);
  Picture5->refresh();
}

void Engine::Picture5_MouseMove(int, int, float x, float y) {
  if (!Picture5->visible()) return;
  st.MouseY = y;
  st.MouseX = x;
  if (pf.window.windowState() == WindowState::Maximized && menus["Siorin"].visible())
    for (const char* item : kTopMenuItems) menus[item].setVisible(false);
  slotRow_ = x < kSlotsRight ? slotRowAt(y) : 0;
  highlightSlotRow(slotRow_);
  ShowSlotPreview(slotRow_ > 0 ? st.SlotBase + slotRow_ : 0);
}

void Engine::hideBookmarkScreen() {
  Picture5->setVisible(false);
  Picture5->setPicture(nullptr);
  ShowSlotPreview(0);
  pf.window.setCaption(kWindowName);
}

void Engine::closeAndResume() {
  hideBookmarkScreen();
  Main_1();
}

void Engine::saveSlot(int32 n, const Text& title, MsgIcon icon) {
  if (pf.dialogs.messageBox(u"しおりをはさんでもよろしいですか？", title, icon, MsgButtons::YesNo) == MsgResult::Yes) {
    try {
      SaveSlotFiles(n);
    } catch (const RuntimeError& e) {
      // The player learns which file could not be written and why (a full
      // disk, a read-only file); the slot keeps its old pair.
      FileFailureBox(u"しおり" + numberText(n) + u" をはさめませんでした。", e.detail(), e);
    }
  }
  closeAndResume();
}

void Engine::loadSlot(int32 n, bool confirm) {
  if (!fileExists(slotPath(n, u".bmp"), FileKind::Bookmark)) return;
  // The slot is read whole first: a damaged one is refused with the engine
  // untouched, and the screen stays open.
  auto prepared = prepareBookmark(slotPath(n, u".dat"), n);
  if (!prepared) return;
  // The mouse asks, and a confirmed load starts from a reset; not so at the
  // title (restricted mode), nor by key.
  if (confirm && st.RestrictedMode == 0) {
    if (pf.dialogs.messageBox(u"ここから読んでもよろしいですか？", u"しおりをはさんだ所から読む", MsgIcon::Question,
                              MsgButtons::YesNo) != MsgResult::Yes) {
      closeAndResume();
      return;
    }
    Syokika();
    st.Vars(491) = 1;
  }
  hideBookmarkScreen();
  pf.window.processEvents();
  applyBookmark(*prepared);
}

void Engine::Picture5_MouseDown(int button, int, float x, float y) {
  if (!Picture5->visible()) return;
  if (button == 2 && (st.BookmarkScreenMode == 1 || (st.BookmarkScreenMode == 2 && st.RestrictedMode == 0))) {
    closeAndResume();
    return;
  }
  st.MouseY = y;
  st.MouseX = x;
  if (x > kSlotsRight) {
    if (105 < y && y < 245) {
      st.SlotBase = st.SlotBase == 0 ? 5 : 0;
      Savefile_open();
    }
    return;
  }
  const int i = slotRowAt(y);
  if (i == 0) return;
  pickSlot(i);
}

void Engine::pickSlot(int row) {
  // As the mouse picks: saving and loading both ask first.
  const int32 n = st.SlotBase + row;
  if (st.BookmarkScreenMode == 1) {
    saveSlot(n, u"しおりをはさむ", MsgIcon::Warning);
  } else if (st.BookmarkScreenMode == 2) {
    loadSlot(n, true);
  }
}

void Engine::leaveBookmarkScreen() {
  if (!Picture5->visible()) return;
  if (st.BookmarkScreenMode == 2 && st.RestrictedMode == 1) {
    // The title's load screen: the title comes back as it stood, its choices
    // waiting, as after a return to the title (nothing is lost there).
    hideBookmarkScreen();
    ReturnToTitle();
    return;
  }
  closeAndResume();
}

void Engine::Picture5_KeyDown(int keyCode, int shift) {
  if (!Picture5->visible()) return;
  // Esc leaves the screen in either mode (Shift+Esc is the quit, left to the
  // timer).
  if (keyCode == vk::Escape && (shift & 1) == 0) return leaveBookmarkScreen();
  // Without a mouse: the arrow keys move the white row (round from the last
  // to the first; the first move lands on row 1), Page Up / Page Down and
  // left / right switch between slots 1-5 and 6-10, Enter picks the row as
  // the mouse does, asking first.
  if (keyCode == vk::Up || keyCode == vk::Down) {
    const int by = keyCode == vk::Down ? 1 : -1;
    slotRow_ = slotRow_ <= 0 || slotRow_ > 5 ? 1 : ((slotRow_ - 1 + by) % 5 + 5) % 5 + 1;
    highlightSlotRow(slotRow_);
    ShowSlotPreview(st.SlotBase + slotRow_);
    return;
  }
  if (keyCode == vk::Prior || keyCode == vk::Next || keyCode == vk::Left || keyCode == vk::Right) {
    st.SlotBase = st.SlotBase == 0 ? 5 : 0;
    Savefile_open();
    if (slotRow_ > 0) {
      highlightSlotRow(slotRow_);
      ShowSlotPreview(st.SlotBase + slotRow_);
    }
    return;
  }
  if (keyCode == vk::Return) {
    if (slotRow_ >= 1 && slotRow_ <= 5) pickSlot(slotRow_);
    return;
  }
  // The digit held down now picks, on the main keyboard or the keypad; the
  // highest wins.
  int i = 0;
  for (int k = 1; k <= 5; ++k)
    if (pf.keyboard.isDown(vk::Digit0 + k) || pf.keyboard.isDown(vk::Numpad0 + k)) i = k;
  if (i == 0) return;
  // The row shows which slot the question is about, as under the mouse. The
  // page under the screen is redrawn when the screen closes, as on the mouse
  // path: a step taken before the question would read on by a line after it.
  highlightSlotRow(i);
  const int32 n = st.SlotBase + i;
  if (st.BookmarkScreenMode == 1) {
    saveSlot(n, u"しおり", MsgIcon::None);
  } else if (st.BookmarkScreenMode == 2) {
    loadSlot(n, false);
  }
}

}  // namespace tova
