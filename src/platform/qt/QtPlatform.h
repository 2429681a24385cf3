#pragma once
// The platform of the real desktop, put together.
#include "platform/audio/AudioOutput.h"
#include "platform/audio/FluidSequencer.h"
#include "platform/audio/MixerWaves.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/QtServices.h"

namespace tova::qtp {

class QtPlatform {
 public:
  QtPlatform()
      : graphics(fonts), window(keyboard), platform{clock, keyboard, dialogs, window, fonts, graphics, midi, waves} {
    dialogs.parent = &window;
    clock.flush = [this] { window.flush(); };
  }
  QtClock clock;
  QtKeyboard keyboard;
  QtDialogs dialogs;
  QtFonts fonts;
  QtGraphics graphics;
  MainWindow window;
  // Opened first and closed last: the sequencer and the wave player play into it.
  audio::AudioOutput audioOut;
  audio::FluidSequencer midi{audioOut};
  audio::MixerWaves waves{audioOut};
  Platform platform;
};

}  // namespace tova::qtp
