#include "platform/audio/LazyAudio.h"

#include <cctype>
#include <cstdio>
#include <exception>

namespace tova::audio {

LazyAudio::~LazyAudio() {
  waves_.reset();
  sequencer_.reset();
  output_.reset();
}

void LazyAudio::start() {
  if (output_) return;
  output_ = std::make_unique<AudioOutput>();
  sequencer_ = std::make_unique<FluidSequencer>(*output_);
  waves_ = std::make_unique<MixerWaves>(*output_);
}

FluidSequencer& LazyAudio::sequencer() {
  start();
  return *sequencer_;
}

MixerWaves& LazyAudio::waves() {
  start();
  return *waves_;
}

namespace {
// Commands that only act on a piece already open.
bool needsOpenPiece(const std::string& command) {
  std::string first;
  for (char c : command) {
    if (c == ' ') {
      if (first.empty()) continue;
      break;
    }
    first.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return first != "open";
}
}  // namespace

// A failure inside the sound stack (a file that cannot be read, memory, the
// device) fails the one command, as the sequencer's own errors do; it never
// reaches the engine as an exception.
int LazyMidi::sendString(const std::string& command, std::string& reply, int replyLimit) {
  reply.clear();
  if (!audio_.started() && needsOpenPiece(command)) return FluidSequencer::kNotOpenCode;
  try {
    return audio_.sequencer().sendString(command, reply, replyLimit);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovalune: MIDI command failed: %s\n", e.what());
    reply.clear();
    return FluidSequencer::kFailedCode;
  }
}

bool LazyWaves::play(const std::string& path, unsigned flags) {
  if (!audio_.started() && path.empty()) return false;  // nothing plays that could be stopped
  try {
    return audio_.waves().play(path, flags);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovalune: sound failed: %s\n", e.what());
    return false;
  }
}

}  // namespace tova::audio
