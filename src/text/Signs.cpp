// The player's signs over the screen, drawn by the window in its overlay and
// never on the surfaces: the label of a running mode (auto mode, Ctrl skip),
// a short notice (a quick save done or refused, and why) and the waiting sign
// after the last letter while the reader waits for a click inside a page.
#include "core/Engine.h"

namespace tova {

namespace {
constexpr const char* kModeLabelKey = "mode_label";
constexpr const char* kWaitMarkKey = "wait_mark";
}  // namespace

bool Engine::ModeLabelWanted() const { return settings.getBool(kModeLabelKey, true); }
bool Engine::WaitMarkWanted() const { return settings.getBool(kWaitMarkKey, false); }

void Engine::ModeLabel_Click() {
  settings.setBool(kModeLabelKey, !ModeLabelWanted());
  SaveSettings();
  MarkSigns();
  UpdateOverlay();
}

void Engine::WaitMark_Click() {
  settings.setBool(kWaitMarkKey, !WaitMarkWanted());
  SaveSettings();
  MarkSigns();
  if (!WaitMarkWanted()) waitMarkShown_ = false;
  UpdateOverlay();
}

void Engine::MarkSigns() {
  menus["ModeLabel"].setChecked(ModeLabelWanted());
  menus["WaitMark"].setChecked(WaitMarkWanted());
  menus["SlotPreview"].setChecked(SlotPreviewWanted());
}

void Engine::Notice(const std::u16string& text) {
  notice_ = text;
  noticeAt_ = pf.clock.tick();
  UpdateOverlay();
}

void Engine::UpdateOverlay() {
  Overlay o;
  if (ModeLabelWanted()) {
    if (ctrlSkip_)
      o.mode = u"スキップ";
    else if (autoRead_)
      o.mode = u"オート";
  }
  o.notice = notice_;
  // The sign goes with the page: not over read-back, the bare picture or
  // the bookmark screen.
  o.waitMark = waitMarkShown_ && st.ReplayMode == 0 && st.TextHidden == 0 && !Picture5->visible();
  if (o.waitMark) {
    o.markX = static_cast<float>(waitMark_.x);
    o.markY = static_cast<float>(waitMark_.y);
    o.markSize = static_cast<float>(waitMark_.size);
  }
  previewInto(o);
  if (o == overlay_) return;
  overlay_ = o;
  pf.window.setOverlay(o);
}

void Engine::OverlayCheck() {
  if (!notice_.empty() && pf.clock.tick() - noticeAt_ >= kNoticeMs) notice_.clear();
  UpdateOverlay();
}

void Engine::ShowWaitMark(bool shown) {
  waitMarkShown_ = shown && WaitMarkWanted();
  waitMark_ = letterEnd_;
  UpdateOverlay();
}

}  // namespace tova
