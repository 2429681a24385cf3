#pragma once
// Sound services that play nothing: the reader's stand-in until the real
// sequencer and mixer are in place.
#include "platform/Services.h"

namespace tova::audio {

class SilentMidi : public MidiDevice {
 public:
  int sendString(const std::string&, std::string& reply, int) override {
    reply.clear();
    return 0;
  }
};

class SilentWaves : public WavePlayer {
 public:
  bool play(const std::string&, unsigned) override { return false; }
};

}  // namespace tova::audio
