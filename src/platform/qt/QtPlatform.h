#pragma once
// The platform of the real desktop, put together.
#include "platform/audio/BackgroundAudio.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/QtServices.h"

namespace tova::qtp {

class QtPlatform {
 public:
  QtPlatform()
      : graphics(fonts), window(keyboard), platform{clock, keyboard, dialogs, window, fonts, graphics, audio.midi(), audio.waves()} {
    dialogs.parent = &window;
    clock.flush = [this] { window.flush(); };
  }
  QtClock clock;
  QtKeyboard keyboard;
  QtDialogs dialogs;
  QtFonts fonts;
  QtGraphics graphics;
  MainWindow window;
  // The sound device opens in the background once the window shows.
  audio::BackgroundAudio audio;
  Platform platform;
};

}  // namespace tova::qtp
