// Entry points whose behaviour arrives with later parts of the reader: the
// step, the read marks, the bookmark screen, the fast-forward, hiding the
// text, the reading speeds, the screen modes, and sound.
// Each is wired to its menu item or event already and does nothing yet.
#include "core/Engine.h"

namespace tova {

void Engine::save_Click() {}
void Engine::load_Click() {}
void Engine::NomalGamen_Click() {}
void Engine::Zengamen640480_Click() {}
void Engine::Zengamen800600_Click() {}
void Engine::Zengamen1024768_Click() {}
void Engine::Picture5_MouseDown(int, int, float, float) {}
void Engine::Picture5_KeyDown(int, int) {}
void Engine::Form_MouseMove(int, int, float, float) {}
void Engine::RestoreDesktopFirstHalf() {}
void Engine::TaskBar_show(bool) {}
void Engine::RestoreDesktopSecondHalf() {}

}  // namespace tova
