#pragma once
// The platform of the real desktop, put together.
#include <memory>

#include "platform/audio/BackgroundAudio.h"
#include "platform/pad/SdlGamepads.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/QtServices.h"

namespace tova::qtp {

class QtPlatform {
 public:
  QtPlatform()
      : graphics(fonts),
        window(keyboard),
        platform{clock, keyboard, dialogs, window, fonts, graphics, audio.midi(), audio.waves(), pads} {
    dialogs.parent = &window;
    clock.flush = [this] { window.flush(); };
  }
  ~QtPlatform() {
    // A sound thread that does not end in time (stuck in an audio server or
    // a session bus) is let go with its state, so that the reader still ends;
    // the pointer kept here keeps that state reachable until the exit.
    if (!audio.stop(kAudioStopMs)) stuckAudio_ = audioOwner_.release();
  }
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;
  // SDL's game controllers start when a pad may be there (PadRouter); they
  // end after the sound's thread has ended.
  pad::SdlGamepads pads{pad::SdlGamepads::Start::Later};
  QtClock clock;
  QtKeyboard keyboard;
  QtDialogs dialogs;
  QtFonts fonts;
  QtGraphics graphics;
  MainWindow window;

 private:
  static constexpr int kAudioStopMs = 2000;
  static inline audio::BackgroundAudio* stuckAudio_ = nullptr;
  std::unique_ptr<audio::BackgroundAudio> audioOwner_ = std::make_unique<audio::BackgroundAudio>();

 public:
  // The sound device opens in the background once the window shows.
  audio::BackgroundAudio& audio = *audioOwner_;
  Platform platform;
};

}  // namespace tova::qtp
