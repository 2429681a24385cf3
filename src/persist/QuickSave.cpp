// Quick save (F5) and quick load (F9): the current page into a slot of its
// own, "qsave.dat" and "qsave.bmp" beside the ten, written as the bookmark
// screen writes a slot (both files replaced together) and loaded as it loads
// one, after the question. Refused where the bookmark screen is refused, with
// the reason shown for a moment in the window's corner.
#include "core/DataFiles.h"
#include "core/Engine.h"
#include "persist/Bookmarks.h"

namespace tova {

std::u16string Engine::QuickRefusal() const {
  if (st.ScenarioLoaded == 0 || st.Running == 0) return u"物語が始まっていません";
  if (Picture5->visible()) return u"しおりの画面では使えません";
  if (st.RestrictedMode == 1) return u"タイトルでは使えません";
  if (st.PageNo == 1) return u"最初のページでは使えません";
  if (st.ReplayMode == 1) return u"読み返し中は使えません";
  if (st.SkipMode == 1) return u"早送り中は使えません";
  return {};
}

void Engine::QuickSave_Click() {
  if (const std::u16string why = QuickRefusal(); !why.empty()) return Notice(u"クイックセーブできません（" + why + u"）");
  try {
    SaveSlotFiles(kQuickSlot);
  } catch (const RuntimeError& e) {
    // The slot keeps its old pair; the player learns which file and why.
    FileFailureBox(u"クイックセーブできませんでした。", e.detail(), e);
    return;
  }
  Notice(u"クイックセーブしました");
}

void Engine::QuickLoad_Click() {
  if (const std::u16string why = QuickRefusal(); !why.empty()) return Notice(u"クイックロードできません（" + why + u"）");
  if (!fileExists(slotPath(kQuickSlot, u".dat"), FileKind::Bookmark)) return Notice(u"クイックセーブがありません");
  // Read whole first: a damaged slot is refused with the reader untouched.
  auto prepared = prepareBookmark(slotPath(kQuickSlot, u".dat"), kQuickSlot);
  if (!prepared) return;
  if (pf.dialogs.messageBox(u"クイックセーブした所から読んでもよろしいですか？", u"クイックロード", MsgIcon::Question,
                            MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // The loaded page shows with its text, as after the bookmark screen.
  if (st.TextHidden == 1) ShowTextAgain();
  Syokika();
  st.Vars(491) = 1;
  pf.window.processEvents();
  applyBookmark(*prepared);
}

}  // namespace tova
