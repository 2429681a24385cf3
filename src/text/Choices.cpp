// The choice list ":hf". It arrives with the choices themselves; until then
// the line stops the step like a choice would, without drawing anything.
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_hf(Text&, int16&, int16&) {}

}  // namespace tova
