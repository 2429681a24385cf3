#pragma once
// The synthesizer is made, its SoundFont read and the instruments of each
// piece brought into memory on a thread of its own, so that nothing the
// window's thread asks of the music ever waits for the disk. The SoundFont is
// read with dynamic sample loading: only the samples of the instruments a
// piece plays are held in memory (a General MIDI font loaded whole takes
// well over a hundred megabytes). Nor does the synthesizer hold the rest of
// the font's presets: each piece gets the font cut down to the presets it can
// use (SoundFontCut), loaded beside the last one, which then goes.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/audio/MidiFile.h"
#include "platform/audio/SoundFontCut.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace tova::audio {

// A piece opened from its file. The opening command reads only its timing
// (its length and whether it is a MIDI file at all); the loader thread reads
// its events, a list of megabytes for a large piece, before it brings in the
// instruments. `song` is the loader's until `ready` is set, then read-only.
struct LoadedSong {
  LoadedSong(std::string fileBytes, double length) : lengthMs(length), bytes(std::move(fileBytes)) {}
  // Reads the events from the file's bytes, which then go (the loader).
  void readEvents();
  const double lengthMs;
  MidiSong song;
  std::atomic<bool> ready{false};

 private:
  std::string bytes;
};

class SynthLoader {
 public:
  SynthLoader() = default;
  ~SynthLoader();
  SynthLoader(const SynthLoader&) = delete;
  SynthLoader& operator=(const SynthLoader&) = delete;

  // Starts the thread: makes the synthesizer at `sampleRate` and reads
  // `soundFont` (none: the synthesizer stays silent), cut to each piece's
  // presets unless `wholeFont`. Only the first call counts.
  void start(int sampleRate, const std::string& soundFont, bool wholeFont = false);
  bool started() const { return thread_.joinable(); }
  // The synthesizer, or nullptr until it is made.
  fluid_synth_t* synth() const { return synth_.load(std::memory_order_acquire); }
  int sampleRate() const { return rate_.load(std::memory_order_acquire); }

  // Brings the instruments of `song` into memory and keeps them there until
  // another piece is prepared; `song->ready` is set when they are in. The
  // SoundFont is named on standard error the first time a piece needs it.
  void prepare(std::shared_ptr<LoadedSong> song);
  // Waits until the synthesizer is made and, with a song, its instruments are
  // in. False after `timeoutMs`. For tests and measurements.
  bool waitReady(const LoadedSong* song, int timeoutMs);
  // How many presets the SoundFont in use holds (0 before a piece brings a
  // cut in). For tests and measurements, after waitReady().
  int fontPresets() const { return fontPresets_.load(std::memory_order_acquire); }

 private:
  void run(int sampleRate, std::string soundFont, bool wholeFont);
  void fitFont(const MidiSong& song);
  int loadFont(const PresetKeys& keep);
  void pinInstruments(const PresetSet& needed);
  void nameSoundFontOnce();

  std::thread thread_;
  std::atomic<fluid_synth_t*> synth_{nullptr};
  std::atomic<int> rate_{0};
  fluid_settings_t* settings_ = nullptr;
  // The SoundFont in use and what of it is pinned; only the loader thread
  // touches them once it runs.
  int fontId_ = -1;
  std::string fontPath_;
  bool cutting_ = false;   // the font is cut to each piece's presets
  PresetKeys fontKeeps_;   // the presets (and their keys) the cut in use was made for
  PresetSet pinned_;
  std::atomic<int> fontPresets_{0};

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<LoadedSong>> jobs_;
  bool stopping_ = false;
  bool fontIn_ = false;
  bool pieceAsked_ = false;
  bool named_ = false;
};

}  // namespace tova::audio
