#include "display/c_SetDisp.h"

#include "seam/Services.h"

namespace tova {

c_SetDisp::c_SetDisp(WindowHost& window)
    : window_(window),
      defaultWidth_(window.displayWidth()),
      defaultHeight_(window.displayHeight()),
      defaultDepth_(static_cast<int16>(window.displayColorDepth())) {}

c_SetDisp::~c_SetDisp() {
  if (DispWidth() != defaultWidth_ || DispHeight() != defaultHeight_ || DispColorDepth() != defaultDepth_)
    window_.setDisplayMode(window_.desktopWidth(), window_.desktopHeight());
}

int32 c_SetDisp::DispWidth() const { return window_.displayWidth(); }
int32 c_SetDisp::DispHeight() const { return window_.displayHeight(); }
int16 c_SetDisp::DispColorDepth() const { return static_cast<int16>(window_.displayColorDepth()); }

int32 c_SetDisp::SetDisplayMode(int32 Width, int32 Height, int16) { return window_.setDisplayMode(Width, Height); }

}  // namespace tova
