// Music and sound commands: ":m"/":mr" MIDI music, ":v"/":vr" wave sounds.
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_m(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_v(Text&, int16& tuzu, int16&) { tuzu = 1; }

}  // namespace tova
