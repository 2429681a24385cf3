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
  // Closes the device while nothing is to be heard (its thread would wake
  // dozens of times a second to write silence), and opens it again with the
  // music source it had. Sounds playing when it rests are gone.
  void rest();
  void wake();
  bool resting() const { return resting_; }

 private:
  bool tryOpen();
  void close();
  static bool startAudio();
  static void quitAudio();
  MusicSource* music_ = nullptr;
  bool resting_ = false;
  bool open_ = false;
  bool silentDevice_ = false;
  int rate_ = 44100;
  int channels_ = 2;
};

}  // namespace tova::audio
