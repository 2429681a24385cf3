#pragma once
// The last stage of the music before the mixer: the player's volume, then a
// peak limiter that keeps the sum under full scale. The synthesizer's gain
// leaves ordinary pieces below the ceiling, so the limiter only acts on the
// densest passages (every channel at full volume); it takes a peak at once
// and lets go over a fifth of a second, too slowly to be heard pumping.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tova::audio {

class Limiter {
 public:
  // The ceiling as a fraction of full scale (about -1 dBFS).
  static constexpr float kCeiling = 0.89f;

  explicit Limiter(int sampleRate = 44100) { setRate(sampleRate); }
  void setRate(int sampleRate) { release_ = std::exp(-1.0f / (0.2f * static_cast<float>(std::max(sampleRate, 1)))); }

  // Scales `frames` stereo frames by `volume` (0..1), limits them and writes
  // them as 16-bit samples.
  void process(const float* left, const float* right, int frames, float volume, std::int16_t* stereo) {
    for (int i = 0; i < frames; ++i) {
      const float l = left[i] * volume, r = right[i] * volume;
      const float level = std::max(std::fabs(l), std::fabs(r));
      envelope_ = std::max(level, envelope_ * release_);
      const float gain = envelope_ > kCeiling ? kCeiling / envelope_ : 1.0f;
      stereo[2 * i] = toS16(l * gain);
      stereo[2 * i + 1] = toS16(r * gain);
    }
  }

  // `frames` silent frames: the level lets go as over silence, and the
  // samples are zero whatever the gain.
  void silence(int frames, std::int16_t* stereo) {
    envelope_ *= std::pow(release_, static_cast<float>(frames));
    std::fill(stereo, stereo + 2 * static_cast<std::ptrdiff_t>(frames), std::int16_t{0});
  }

 private:
  static std::int16_t toS16(float v) {
    return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32767.0f, -32768.0f, 32767.0f)));
  }
  float envelope_ = 0;
  float release_ = 0;
};

}  // namespace tova::audio
