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
//
// No command waits. The synthesizer and the SoundFont load on a thread of
// their own (SynthLoader), which also reads a piece's events ("open" reads
// the file and its timing only), and the audio thread renders outside the
// lock the commands take. A piece played before the music can sound keeps its time
// all the same: until an output renders it, on the steady clock from the
// "play"; while the SoundFont or the piece's instruments are still loading,
// by the frames the output asks for. It reads "playing" meanwhile, its
// position runs on, and it sounds from where it has got to once the
// instruments are in (programs and controllers before that point in force).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "seam/Services.h"
#include "platform/audio/AudioOutput.h"

namespace tova::audio {

// The SoundFont to play with: the one TOVALUNE_SOUNDFONT names if it exists,
// else the best General MIDI one installed (MuseScore General, FluidR3,
// TimGM6mb, the system default); empty when there is none.
std::string findSoundFont();

class FluidSequencer : public MidiDevice, public MusicSource {
 public:
  // Nothing loaded and nothing rendering yet: see load() and followRender().
  FluidSequencer();
  // Renders at `sampleRate` with `soundFont` (loading in the background); the
  // caller renders. With `wholeFont` the SoundFont is loaded whole, not cut
  // to each piece's presets. Tests and measurements.
  FluidSequencer(int sampleRate, const std::string& soundFont, bool wholeFont = false);
  // Plays into the output's music stream with the SoundFont findSoundFont()
  // finds; on a silent device without one.
  explicit FluidSequencer(AudioOutput& output);
  ~FluidSequencer() override;

  // Starts making the synthesizer and reading the SoundFont in the
  // background; returns at once.
  void load(int sampleRate, const std::string& soundFont);
  // As load(), once music is wanted: at once when it is already, else at
  // the first expectMusic() or the first piece opened. A story that names no
  // music never holds a synthesizer or a SoundFont in memory.
  void loadWhenWanted(int sampleRate, const std::string& soundFont);
  void expectMusic() override;
  // Whether the synthesizer has begun loading (tests).
  bool loadingStarted();
  // From now on render() is called steadily and its frames are the time of
  // the piece (until then the steady clock is).
  void followRender();
  // From now on nothing renders (the output rests): the steady clock times
  // the piece again, until the next followRender().
  void followSteady();
  // Nothing plays and the synthesizer has fallen silent: render() writes
  // silence without it.
  bool silent();
  // How long the synthesizer's echo is given before silence (3 s; tests).
  void setEchoMs(int ms);
  // Called when a piece starts or resumes playing (with the sequencer's lock
  // held: it must not call back into the sequencer).
  void setOnPlay(std::function<void()> onPlay);
  // Called (without the sequencer's locks) the first time music is wanted:
  // expectMusic() or the first piece opened.
  void setOnWanted(std::function<void()> onWanted);

  int sendString(const std::string& command, std::string& reply, int replyLimit) override;
  // The failure code of a command for an alias that is not open.
  static constexpr int kNotOpenCode = 263;
  // The failure code of a command the machine could not carry out.
  static constexpr int kFailedCode = 257;
  // The audio thread: the next `frames` frames of interleaved 16-bit stereo.
  void render(std::int16_t* stereo, int frames) override;
  // The music's volume in percent of full; 0 is silent.
  void setVolume(int percent) override;

  // Waits until the SoundFont and the open piece's instruments are in.
  bool waitReady(int timeoutMs = 30000);
  // What the synthesizer holds on a channel (0..15): its program number, or
  // -1 before the SoundFont is in. For checks of what a seek restored.
  int channelProgram(int channel);
  // How many presets the SoundFont in use holds: the whole font's, or those
  // of the cut for the open piece. For checks of the cutting.
  int fontPresets();
  // The steady clock the piece keeps before anything renders it, in ms.
  // Tests give a virtual one.
  void setClock(std::function<double()> nowMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  AudioOutput* output_ = nullptr;
};

}  // namespace tova::audio
