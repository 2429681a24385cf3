#pragma once
// The demo story's bookmark screen and endings record, made by code:
//   siori.dat   background of the bookmark screen for slots 1 to 5 (a bitmap
//               under another name, as the reader expects)
//   siori2.dat  the same for slots 6 to 10 (a JPEG under another name)
//   ch.dat      the endings record with no ending reached; written only when
//               missing, so a player's endings survive a rebuild
#include <string>

namespace tova::demo {

// False (with `why`) when a file cannot be written.
bool writeBookmarkAssets(const std::string& dataDir, std::string& why);

}  // namespace tova::demo
