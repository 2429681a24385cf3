#pragma once
// Inside the sequencer: the piece as the commands see it (shared, under a
// lock held only for a few assignments) and the piece as the audio thread
// plays it (the audio thread's alone). The audio thread takes a copy of the
// shared state at the start of a block, renders without the lock, and writes
// the position back only if no command came in between.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/audio/FluidSequencer.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/SynthLoader.h"

namespace tova::audio {

enum class PieceState { Stopped, Playing, Paused };

constexpr double kEpsilonMs = 1e-6;

// The open piece as the commands see it.
struct PieceModel {
  std::string alias;  // lower case
  std::shared_ptr<LoadedSong> loaded;
  PieceState state = PieceState::Stopped;
  double posMs = 0;
  double sinceMs = 0;  // steady-clock time of posMs while that clock runs the piece
  double lengthMs() const { return loaded->lengthMs; }
};

// The piece as the audio thread plays it.
struct AudioSide {
  std::shared_ptr<LoadedSong> loaded;
  std::uint64_t jumps = ~std::uint64_t{0};
  std::size_t next = 0;  // first event not yet sent
  double posMs = 0;
  bool synced = false;    // the synthesizer holds the piece's programs and controllers at posMs
  bool sounding = false;  // notes may be sounding
  long quietFrames = 0;   // frames rendered since the last voice ended, nothing playing
  std::vector<float> left, right;
  Limiter limiter;
};

struct FluidSequencer::Impl {
  SynthLoader loader;
  std::atomic<int> rate{44100};
  std::atomic<float> volume{1.0f};  // amplitude factor of the player's volume

  // --- the start of the loading, under loadMu ---------------------------------
  std::mutex loadMu;
  bool musicWanted = false;  // the story names music, or opened a piece
  std::optional<std::pair<int, std::string>> deferredLoad;  // sample rate, SoundFont
  std::function<void()> onWanted;  // called once, when music is first wanted
  bool wholeFont = false;  // the SoundFont is not cut to the pieces' presets
  void startLoading(int sampleRate, const std::string& soundFont);

  // --- shared, under mu ----------------------------------------------------
  std::mutex mu;
  std::optional<PieceModel> piece;
  std::uint64_t version = 0;  // every change a command makes
  std::uint64_t jumps = 0;    // changes that move the position elsewhere (open, seek, close)
  bool renderClock = false;   // render() is called steadily and times the piece
  std::atomic<bool> silent{false};  // render() writes silence without the synthesizer
  // How long the synthesizer runs on after its last voice, nothing playing,
  // for the reverb's tail; afterwards silence is written without it.
  std::atomic<int> echoMs{3000};
  std::function<void()> onPlay;     // a piece started or resumed playing
  std::function<double()> now;

  void changed(bool jump) {
    ++version;
    if (jump) ++jumps;
  }
  // While nothing renders the piece, brings its position up to the steady
  // clock and ends it at its length.
  void settle() {
    if (renderClock || !piece || piece->state != PieceState::Playing) return;
    const double t = now();
    piece->posMs += t - piece->sinceMs;
    piece->sinceMs = t;
    if (piece->posMs + kEpsilonMs >= piece->lengthMs()) {
      piece->posMs = piece->lengthMs();
      piece->state = PieceState::Stopped;
    }
    changed(false);
  }

  // --- the audio thread's ---------------------------------------------------
  AudioSide audio;
};

}  // namespace tova::audio
