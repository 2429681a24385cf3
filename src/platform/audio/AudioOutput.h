#pragma once
// The sound output of the program: SDL's audio device opened through
// SDL_mixer. The mixer plays the wave sounds on its channels and takes the
// music from one source rendered in its audio thread. A machine without a
// sound device gets SDL's silent "dummy" device instead, so music still keeps
// its time and nothing else changes.
#include <cstdint>

namespace tova::audio {

// Something that renders music in the audio thread.
class MusicSource {
 public:
  virtual ~MusicSource() = default;
  // Fill `frames` frames of interleaved 16-bit stereo.
  virtual void render(std::int16_t* stereo, int frames) = 0;
};

class AudioOutput {
 public:
  // Opens the default device, else the silent one (said once on standard
  // error). One output at a time per process.
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool isOpen() const { return open_; }
  // Whether anyone can hear it: false on the silent stand-in device.
  bool audible() const { return open_ && !silentDevice_; }
  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  // The music source, or nullptr for none. Returns once the audio thread has
  // stopped using the previous one.
  void setMusic(MusicSource* source);

 private:
  bool tryOpen();
  bool open_ = false;
  bool silentDevice_ = false;
  int rate_ = 44100;
  int channels_ = 2;
};

}  // namespace tova::audio
