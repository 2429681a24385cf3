// The sound libraries linked into the program (tests, benchmarks, tools):
// they are there from the start.
#include "platform/late/SoundLibraries.h"

namespace tova::late {

bool loadSoundLibraries(std::string*) { return true; }

}  // namespace tova::late
