// Timing and font commands: ":f" font size, ":j" font face, ":w" waits and
// stopwatches, ":t" letter delay, ":r" remark.
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_f(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_j(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_w(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_t(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_r(Text&, int16& tuzu, int16&) { tuzu = 1; }

}  // namespace tova
