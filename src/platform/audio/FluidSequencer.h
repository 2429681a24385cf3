#pragma once
// The MIDI sequencer: standard MIDI files played on FluidSynth and driven by
// the media-control command language the reader speaks:
//
//   open <path> type sequencer alias <a>    (the path may be in double quotes)
//   set <a> time format milliseconds
//   play <a> [from <ms>]    seek <a> to <ms>|start|end
//   stop <a>    pause <a>    resume <a>    close <a>|all
//   status <a> position|length|mode|ready|time format
//
// Words are matched in either case and blanks may trail. A command for an
// alias that is not open fails with a non-zero code and changes nothing.
// Replies are lower case ("playing", "stopped", "paused"); positions and
// lengths are whole milliseconds, exact across tempo changes.
//
// The piece is timed here, not by FluidSynth's own player: events go to the
// synthesizer at their sample in the audio thread's blocks, a seek replays
// the programs, controllers and system-exclusive messages before the target,
// a stop keeps the position, and the piece reads "stopped" the moment its
// last event has played.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Services.h"
#include "platform/audio/AudioOutput.h"

namespace tova::audio {

// The SoundFont to play with: the one TOVALUNE_SOUNDFONT names if it exists,
// else the best General MIDI one installed (MuseScore General, FluidR3,
// TimGM6mb, the system default); empty when there is none.
std::string findSoundFont();

class FluidSequencer : public MidiDevice, public MusicSource {
 public:
  // Renders at `sampleRate`; the SoundFont loads in the background. Without
  // one the music is silent but keeps its time.
  FluidSequencer(int sampleRate, const std::string& soundFont);
  // Plays into the output's music stream with the SoundFont findSoundFont()
  // finds; on a silent device without one.
  explicit FluidSequencer(AudioOutput& output);
  ~FluidSequencer() override;

  int sendString(const std::string& command, std::string& reply, int replyLimit) override;
  // The failure code of a command for an alias that is not open.
  static constexpr int kNotOpenCode = 263;
  // The failure code of a command the machine could not carry out.
  static constexpr int kFailedCode = 257;
  // The audio thread: the next `frames` frames of interleaved 16-bit stereo.
  void render(std::int16_t* stereo, int frames) override;

  // What the synthesizer holds on a channel (0..15): its program number, or
  // -1 before the SoundFont is in. For checks of what a seek restored.
  int channelProgram(int channel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  AudioOutput* output_ = nullptr;
};

}  // namespace tova::audio
