#include "core/Engine.h"
namespace tova {
void Engine::Cmd_PageBreak(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_x(Text&, int16& tuzu, int16&) { tuzu = 1; }
void Engine::Cmd_y(Text&, int16& tuzu, int16&) { tuzu = 1; }
}  // namespace tova
