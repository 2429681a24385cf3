#include "core/Engine.h"
namespace tova {
void Engine::Cmd_c(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_s(Text&, int16& tuzu, int16&) { tuzu = 1; }
}  // namespace tova
