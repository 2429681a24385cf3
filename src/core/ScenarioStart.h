#pragma once
// What every scenario start shares: the normal start, the return to the title
// and the author's chooser.
#include "core/Engine.h"

namespace tova {

// Both text surfaces white on black at 12 points in the default face, no shadow.
void StartTextSurfaces(Engine& e);

// The story runs from a clear page; page 1's snapshot gets the start values.
void StartPageOne(Engine& e);

}  // namespace tova
