// Entry points whose behaviour arrives with later parts of the reader: the
// step, the read marks, the fast-forward, hiding the
// text, the reading speeds, sound and the author's tools.
// Each is wired to its menu item or event already and does nothing yet.
#include "core/Engine.h"

namespace tova {

void Engine::dosuru_Click() {}
void Engine::Command4_Click() {}

}  // namespace tova
