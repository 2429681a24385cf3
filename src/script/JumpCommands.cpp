#include "core/Engine.h"
namespace tova {
void Engine::Cmd_g(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_h(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_a(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_e(Text&, int16&, int16&) {}
}  // namespace tova
