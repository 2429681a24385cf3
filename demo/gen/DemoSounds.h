#pragma once
// The demo story's music and sounds, composed and synthesised by code:
//   title.mid  the title theme, format 1 with a GS reset: a setup beat and a
//              two-bar intro at 80 beats a minute (0 to 6.75 s), then an
//              eight-bar theme at 96 (6.75 s to 26.75 s) meant to loop
//   once.mid   a music-box phrase played once, format 0, slowing at its end
//   chime.wav  a bell stroke of about two seconds
//   waves.wav  eight seconds of surf that loops without a seam
#include <string>

namespace tova::demo {

// Writes the four files into `dataDir`; false (with `why`) when one cannot be written.
bool writeSoundAssets(const std::string& dataDir, std::string& why);

}  // namespace tova::demo
