#pragma once
// Talking to the sequencer as the player does and hearing what it renders,
// block by block as the audio thread asks (no device, no real time).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/FluidSequencer.h"

namespace tova::test {

class SequencerTalk {
 public:
  static constexpr int kRate = 44100;
  explicit SequencerTalk(audio::FluidSequencer& seq) : seq_(seq) {}

  int rc(const std::string& command) {
    std::string reply;
    return seq_.sendString(command, reply, 15);
  }
  std::string ask(const std::string& what) {
    std::string reply;
    seq_.sendString("status midifile " + what, reply, 15);
    return reply;
  }
  // Renders `ms` milliseconds in the blocks the mixer asks for.
  std::vector<std::int16_t> render(int ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(ms) * kRate / 1000 * 2);
    const int frames = static_cast<int>(out.size() / 2);
    for (int done = 0; done < frames; done += 1024) seq_.render(out.data() + 2 * done, std::min(1024, frames - done));
    return out;
  }
  static int peak(const std::vector<std::int16_t>& s, int fromMs = 0, int toMs = -1) {
    const std::size_t from = static_cast<std::size_t>(fromMs) * kRate / 1000 * 2;
    const std::size_t to = toMs < 0 ? s.size() : static_cast<std::size_t>(toMs) * kRate / 1000 * 2;
    int p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  }

 private:
  audio::FluidSequencer& seq_;
};

}  // namespace tova::test
