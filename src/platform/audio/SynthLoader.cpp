#include "platform/audio/SynthLoader.h"

#include <fluidsynth.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace tova::audio {

namespace {

// FluidSynth's default gain of 0.2 leaves General MIDI pieces faint next to
// the wave sounds; 0.4 is as loud as ordinary pieces get without reaching the
// limiter behind the synthesizer (dense ones meet it and stay under full scale).
constexpr double kGain = 0.4;
constexpr int kDrumBank = 128;

void logToStderr(int, const char* message, void*) { std::fprintf(stderr, "tovalune: fluidsynth: %s\n", message); }

void quietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, logToStderr, nullptr);
    fluid_set_log_function(FLUID_ERR, logToStderr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  });
}

// The instruments a piece plays, as bank and program, read the way the
// synthesizer reads bank selects ("gs": controller 0 picks the bank; the
// tenth channel plays drum kits). The defaults count when a channel plays
// before any program change.
std::set<std::pair<int, int>> instrumentsOf(const MidiSong& song) {
  std::set<std::pair<int, int>> used;
  int bank[16] = {};
  int program[16] = {};
  bool noted[16] = {};
  for (const MidiEvent& e : song.events) {
    const int ch = e.status & 0x0F;
    const bool drums = ch == 9;
    switch (e.status & 0xF0) {
      case 0xB0:
        if (e.data1 == 0) bank[ch] = e.data2;
        break;
      case 0xC0:
        program[ch] = e.data1;
        used.emplace(drums ? kDrumBank : bank[ch], e.data1);
        break;
      case 0x90:
        if (!noted[ch]) used.emplace(drums ? kDrumBank : bank[ch], program[ch]);
        noted[ch] = true;
        break;
      default:
        break;
    }
  }
  return used;
}

}  // namespace

SynthLoader::~SynthLoader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (fluid_synth_t* s = synth()) delete_fluid_synth(s);
  if (settings_) delete_fluid_settings(settings_);
}

void SynthLoader::start(int sampleRate, const std::string& soundFont) {
  if (thread_.joinable()) return;
  thread_ = std::thread([this, sampleRate, soundFont] { run(sampleRate, soundFont); });
}

void SynthLoader::run(int sampleRate, std::string soundFont) {
  // Reading the SoundFont and its samples yields to the window's thread and
  // the audio thread: on a busy machine the letters and the music come first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  quietFluidSynth();
  settings_ = new_fluid_settings();
  fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
  fluid_settings_setnum(settings_, "synth.gain", kGain);
  fluid_settings_setint(settings_, "synth.device-id", 0x10);  // the GS default, as the pieces address it
  fluid_settings_setstr(settings_, "synth.midi-bank-select", "gs");
  fluid_settings_setint(settings_, "synth.lock-memory", 0);
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(settings_);
  int font = -1;
  if (synth && !soundFont.empty()) {
    // The channels take their instruments when a piece is prepared, not now:
    // a story without music never loads a sample.
    font = fluid_synth_sfload(synth, soundFont.c_str(), 0);
    if (font == FLUID_FAILED)
      std::fprintf(stderr, "tovalune: cannot load the SoundFont %s; music stays silent\n", soundFont.c_str());
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    fontId_ = font;
    fontPath_ = font >= 0 ? soundFont : std::string();
    fontIn_ = true;
    rate_.store(sampleRate, std::memory_order_release);
    synth_.store(synth, std::memory_order_release);
    if (pieceAsked_) nameSoundFontOnce();
  }
  cv_.notify_all();

  for (;;) {
    std::shared_ptr<LoadedSong> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      // Only the newest piece matters: the ones before it are closed already.
      while (jobs_.size() > 1) {
        jobs_.front()->ready = true;
        jobs_.pop_front();
      }
      job = jobs_.front();
    }
    job->readEvents();
    if (synth && fontId_ >= 0) pinInstruments(job->song);
    {
      std::lock_guard<std::mutex> lock(mu_);
      job->ready = true;
      if (!jobs_.empty() && jobs_.front() == job) jobs_.pop_front();
    }
    cv_.notify_all();
  }
}

void SynthLoader::pinInstruments(const MidiSong& song) {
  fluid_synth_t* synth = this->synth();
  std::set<std::pair<int, int>> wanted;
  // A reset (the piece's own, or the one that puts the synthesizer at a
  // position) gives every channel the piano and the tenth the standard kit:
  // they are kept in too, so that the audio thread never loads a sample.
  std::set<std::pair<int, int>> needed = instrumentsOf(song);
  needed.emplace(0, 0);
  needed.emplace(kDrumBank, 0);
  for (auto [bank, program] : needed) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_) return;
    }
    // A preset the font lacks is played by the one the synthesizer falls
    // back to: the same program of bank 0, or the standard drum kit.
    std::pair<int, int> preset{bank, program};
    if (!pinned_.count(preset) && fluid_synth_pin_preset(synth, fontId_, bank, program) != FLUID_OK) {
      preset = bank == kDrumBank ? std::pair{kDrumBank, 0} : std::pair{0, program};
      if (!pinned_.count(preset) && fluid_synth_pin_preset(synth, fontId_, preset.first, preset.second) != FLUID_OK)
        continue;
    }
    wanted.insert(preset);
    pinned_.insert(preset);
  }
  // What the previous piece needed and this one does not may go.
  for (auto it = pinned_.begin(); it != pinned_.end();) {
    if (wanted.count(*it)) {
      ++it;
      continue;
    }
    fluid_synth_unpin_preset(synth, fontId_, it->first, it->second);
    it = pinned_.erase(it);
  }
}

void LoadedSong::readEvents() {
  if (bytes.empty()) return;
  // The same bytes gave the timing when the piece was opened: they read.
  if (std::optional<MidiSong> whole = MidiSong::parse(bytes)) song = std::move(*whole);
  std::string().swap(bytes);
}

void SynthLoader::prepare(std::shared_ptr<LoadedSong> song) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    pieceAsked_ = true;
    if (fontIn_) nameSoundFontOnce();
    jobs_.push_back(std::move(song));
  }
  cv_.notify_all();
}

void SynthLoader::nameSoundFontOnce() {
  if (named_ || fontPath_.empty()) return;
  named_ = true;
  std::fprintf(stderr, "tovalune: music plays with the SoundFont %s (TOVALUNE_SOUNDFONT names another)\n",
               fontPath_.c_str());
}

bool SynthLoader::waitReady(const LoadedSong* song, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return synth() != nullptr && (!song || song->ready.load()); });
}

}  // namespace tova::audio
