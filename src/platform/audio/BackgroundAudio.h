#pragma once
// The sound stack starts in the background when the story first wants it:
// it plays a sound or names music, or its scenario holds a sound command
// (then it starts as the story is loaded). Until then not even its libraries
// are loaded. Opening a sound device can take a tenth of a second or more
// (more still on a machine without one, where every driver is tried), and the
// synthesizer and its SoundFont follow it once the story is known to have
// music. Nothing waits for that: the sequencer takes its commands at once (a
// piece keeps its time until it can sound), and the wave sounds asked for
// meanwhile play in order once the device is open. Wave sounds are loaded and
// started on the sound thread too, so the window's thread never waits for the
// disk or for the audio thread's lock.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "seam/Services.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/FluidSequencer.h"
#include "platform/audio/MixerWaves.h"

namespace tova::audio {

class BackgroundAudio {
 public:
  BackgroundAudio();
  ~BackgroundAudio();
  BackgroundAudio(const BackgroundAudio&) = delete;
  BackgroundAudio& operator=(const BackgroundAudio&) = delete;

  // Opens the device, then the synthesizer, on the sound thread; returns at
  // once. Only the first call counts (and none after stop()).
  void start();
  // The same for a story that may want sound but plays none yet (it names
  // music, or holds a sound command): the thread begins after `warmUpMs`,
  // once the story's first page has shown, so that loading the libraries and
  // opening the device do not take the processor from its first letters;
  // at once when a sound or a piece is played, or start() is called,
  // meanwhile.
  void startSoon();
  void setWarmUpMs(int ms) { warmUpMs_ = ms; }
  // Waits until the device is open and every wave request so far is done.
  // For tests.
  bool waitIdle(int timeoutMs);
  // Whether the wave player has a sound playing now (tests).
  bool wavePlaying();
  // Ends the sound thread and releases the device, waiting at most
  // `timeoutMs` for the thread. A thread stuck inside the sound system (an
  // audio server or a session bus that never answers) must not keep a closing
  // reader alive: then this returns false, the thread is let go, and the
  // object must be left alive (never destroyed) for it.
  bool stop(int timeoutMs);
  // Called on the sound thread before the device is opened (tests stand in
  // for a sound system that hangs).
  void setBeforeOpen(std::function<void()> hook) { beforeOpen_ = std::move(hook); }
  // The device rests when `looks` looks in a row, `lookMs` apart, found
  // nothing to hear (after the synthesizer's echo has died away); before
  // start(). Whether it rests now.
  void setRest(int lookMs, int looks) {
    restLookMs_ = lookMs;
    restLooks_ = looks;
  }
  bool resting();

  MidiDevice& midi() { return sequencer_; }
  WavePlayer& waves() { return waves_; }
  FluidSequencer& sequencer() { return sequencer_; }

 private:
  struct Request {
    std::string path;
    unsigned flags = 0;
    int volume = -1;  // a volume change in place of a sound
    bool wake = false;  // only: the device is wanted (a piece plays)
  };
  class Waves : public WavePlayer {
   public:
    explicit Waves(BackgroundAudio& audio) : audio_(audio) {}
    bool play(const std::string& path, unsigned flags) override;
    void setVolume(int percent) override;
    void expectSounds() override { audio_.startSoon(); }

   private:
    BackgroundAudio& audio_;
  };
  void post(Request r);
  void startThread(bool soon);
  void run(bool soon);
  void serve(bool soon);

  FluidSequencer sequencer_;  // first made, last gone: the output renders it
  Waves waves_{*this};
  std::unique_ptr<AudioOutput> output_;
  std::unique_ptr<MixerWaves> mixer_;
  std::thread thread_;
  std::mutex mu_;
  std::mutex deviceMu_;  // the device resting or waking, against wavePlaying()
  std::condition_variable cv_;
  std::deque<Request> requests_;
  bool open_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  bool finished_ = false;  // the sound thread has returned
  bool stopped_ = false;   // stop() has run
  bool now_ = false;       // start() called: no more warming up
  int warmUpMs_ = 150;
  std::function<void()> beforeOpen_;
  // Looked at every second, at rest after three quiet looks in a row.
  int restLookMs_ = 1000;
  int restLooks_ = 3;
};

}  // namespace tova::audio
