#pragma once
// A bookmark read whole and checked, with the pictures it needs already
// decoded: applying it can no longer fail on the slot's files.
#include <array>

#include "persist/BookmarkFile.h"
#include "seam/Surface.h"

namespace tova {

struct PreparedBookmark {
  Bookmark record;
  PicturePtr pageImage;
  std::array<PicturePtr, 10> pictures;  // null where the slot is unused
};

}  // namespace tova
