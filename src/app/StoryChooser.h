#pragma once
// The small window of a reader started without a story (from the desktop
// menu, in the home folder): open a story folder, one of the stories opened
// before, or the demo.
#include <optional>
#include <string>

#include "core/Settings.h"

namespace tova::app {

// Shows the window and returns the folder chosen (one that holds a story),
// or nothing when the player closes it. Needs a QApplication.
std::optional<std::string> chooseStory(const Settings& settings);

}  // namespace tova::app
