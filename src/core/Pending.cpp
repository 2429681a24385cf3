// Entry points whose behaviour arrives with later parts of the reader: the
// step, the read marks, the fast-forward, hiding the
// text, the reading speeds, the screen modes, sound and the author's tools.
// Each is wired to its menu item or event already and does nothing yet.
#include "core/Engine.h"

namespace tova {

void Engine::NomalGamen_Click() {}
void Engine::Zengamen640480_Click() {}
void Engine::Zengamen800600_Click() {}
void Engine::Zengamen1024768_Click() {}
void Engine::dosuru_Click() {}
void Engine::Command4_Click() {}
void Engine::Form_MouseMove(int, int, float, float) {}
void Engine::RestoreDesktopFirstHalf() {}
void Engine::TaskBar_show(bool) {}
void Engine::RestoreDesktopSecondHalf() {}

}  // namespace tova
