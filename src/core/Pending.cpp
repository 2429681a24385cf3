// Entry points whose behaviour arrives with later parts of the reader: the
// step, the read marks, the bookmark screen, the fast-forward, hiding the
// text, the reading speeds and sound.
// Each is wired to its menu item or event already and does nothing yet.
#include "core/Engine.h"

namespace tova {

void Engine::save_Click() {}
void Engine::load_Click() {}
void Engine::Picture5_MouseDown(int, int, float, float) {}
void Engine::Picture5_KeyDown(int, int) {}

}  // namespace tova
