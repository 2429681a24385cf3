// The bookmark screen's previews: while the pointer rests on a filled row,
// that slot's page image (saveN.bmp) shows scaled down beside the list, in
// the window's overlay, never on the screen's own surface. The setting
// "bookmark_preview" (設定 → しおりの縮小画像, on by default) turns them off.
#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"

namespace tova {

namespace {
constexpr const char* kPreviewKey = "bookmark_preview";
// The place beside the list, under the ribbon that switches the slots, in
// points: a 4:3 picture the width of the ribbon's column, inside the part of
// the screen the window shows.
constexpr float kPreviewX = 430, kPreviewY = 280, kPreviewWidth = 84, kPreviewHeight = 63;
}  // namespace

bool Engine::SlotPreviewWanted() const { return settings.getBool(kPreviewKey, true); }

void Engine::SlotPreview_Click() {
  settings.setBool(kPreviewKey, !SlotPreviewWanted());
  SaveSettings();
  MarkSigns();
}

void Engine::ShowSlotPreview(int32 slot) {
  if (slot == previewSlot_) return;
  previewSlot_ = slot;
  previewPicture_.reset();
  if (slot > 0 && SlotPreviewWanted() && fileExists(slotPath(slot, u".dat"), FileKind::Bookmark)) {
    try {
      previewPicture_ = pf.graphics.loadPicture(resolvePath(slotPath(slot, u".bmp")));
    } catch (const RuntimeError& e) {
      // A slot without a readable page image shows none; loading it says why.
      std::fprintf(stderr, "tovalune: no preview of bookmark %d: %s\n", static_cast<int>(slot), e.what());
    }
  }
  UpdateOverlay();
}

void Engine::previewInto(Overlay& o) const {
  if (!previewPicture_ || !Picture5->visible()) return;
  o.preview = previewPicture_;
  o.previewX = kPreviewX;
  o.previewY = kPreviewY;
  o.previewWidth = kPreviewWidth;
  o.previewHeight = kPreviewHeight;
}

}  // namespace tova
