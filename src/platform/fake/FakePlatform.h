#pragma once
// The platform of the engine tests: the scripted services of the seam with
// the real fonts and surfaces (offscreen), so that tests can check pixels.
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtGraphics.h"
#include "seam/fake/FakeServices.h"

namespace tova::fake {

// Everything together. Needs a Qt GUI application (offscreen) for the fonts.
class FakePlatform {
 public:
  FakePlatform() : graphics(fonts), platform{clock, keyboard, dialogs, window, fonts, graphics, midi, waves, pads} {}
  FakeClock clock;
  FakeKeyboard keyboard;
  FakeDialogs dialogs;
  FakeWindow window;
  qtp::QtFonts fonts;
  qtp::QtGraphics graphics;
  FakeMidi midi;
  FakeWaves waves;
  FakeGamepads pads;
  Platform platform;
};

}  // namespace tova::fake
