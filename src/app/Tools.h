#pragma once
// The author's tools that run without the window: the scenario checker and
// the story explorer.
namespace tova::app {

// Runs --check and/or --explore as the arguments ask; returns the exit status
// (1 when the scenario has errors or a path ends badly).
int runWindowlessTool(int argc, char** argv);

}  // namespace tova::app
