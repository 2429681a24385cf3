// Picture commands: ":p…" picture layers, loading and transitions, ":b"
// background colour, ":dg" the text offset calibration.
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_p(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_b(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_dg(Text&, int16& tuzu, int16&) { tuzu = 1; }

}  // namespace tova
