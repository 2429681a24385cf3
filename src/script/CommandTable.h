#pragma once
// The one list of the scenario's command letters. The interpreter dispatches
// through it, and the checker recognises command lines by it (and a test holds
// the checker's rules to it), so a new command is added in one place and
// neither can forget it.
#include <span>

#include "core/Engine.h"

namespace tova {

struct CommandLetter {
  char16_t letter;                         // the line's second character, in lower case
  After (Engine::*run)(const Text& line);  // gets the whole line; operands start at fixed columns
  const char* what;                        // what the family does, for readers and reports
};

// Every command letter, in the order the interpreter compares them.
std::span<const CommandLetter> CommandTable();

// The command of a letter as `letterAt(line, 2)` reads it, or null when the
// line is no command (the interpreter then draws it as text).
const CommandLetter* FindCommand(char16_t letter);

}  // namespace tova
