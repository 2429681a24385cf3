// Screen text effects ":om", ":os", ":og", ":ot", ":oc". They arrive with the
// effects themselves; until then the line is taken as a command that changes
// nothing and is skipped in replays.
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_o(Text&, int16& tuzu, int16&) { tuzu = 1; }

}  // namespace tova
