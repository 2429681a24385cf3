#pragma once
// The display-mode object: it notes the display mode in force when it is made
// and puts that mode back when it is released, if the mode changed meanwhile.
// On this desktop a display mode is a virtual screen that the full-screen
// window scales to the monitor (WindowHost::setDisplayMode); the monitor's own
// resolution is never touched, so nothing is left to undo after a crash.
#include "core/EngineState.h"

namespace tova {

class WindowHost;

class c_SetDisp {
 public:
  explicit c_SetDisp(WindowHost& window);
  ~c_SetDisp();
  c_SetDisp(const c_SetDisp&) = delete;
  c_SetDisp& operator=(const c_SetDisp&) = delete;

  int32 DispWidth() const;
  int32 DispHeight() const;
  int16 DispColorDepth() const;
  int32 DefaultDispWidth() const { return defaultWidth_; }
  int32 DefaultDispHeight() const { return defaultHeight_; }
  int16 DefaultDispColorDepth() const { return defaultDepth_; }
  // The colour depth is always the desktop's: ColorDepth is accepted and
  // ignored. 0 = done.
  int32 SetDisplayMode(int32 Width, int32 Height, int16 ColorDepth);

 private:
  WindowHost& window_;
  int32 defaultWidth_;
  int32 defaultHeight_;
  int16 defaultDepth_;
};

}  // namespace tova
