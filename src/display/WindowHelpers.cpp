// The window helpers of the screen modes, as they come out on this desktop.
#include "core/Engine.h"

namespace tova {

// Flips the main window's caption bar. The full-screen state never shows one,
// so the flip shows in the normal window only; twice puts it back.
void Engine::TitleBar_toggle() { pf.window.setTitleBar(!pf.window.titleBar()); }

// Full screen is the window manager's full-screen state, which puts the
// window over the desktop's panels and task bars by itself, and the window
// manager gives them back when the window leaves that state, closes or
// crashes. So there is no task bar for the reader to hide or to show again:
// the calls keep their places in the order of events and change nothing.
void Engine::TaskBar_show(bool) {}

}  // namespace tova
