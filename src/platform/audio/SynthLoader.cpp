#include "platform/audio/SynthLoader.h"

#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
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
// before any program change. With `anyPartDrums` each program counts on a
// drum part and on a melodic one alike. With `channels` each channel's
// presets and the keys it plays are told too.
struct ChannelUse {
  PresetSet presets;
  Keys keys;
};
PresetSet instrumentsOf(const MidiSong& song, bool anyPartDrums = false, ChannelUse* channels = nullptr) {
  PresetSet used;
  int bank[16] = {};
  int program[16] = {};
  bool noted[16] = {};
  auto use = [&](int ch, int prog) {
    PresetSet now;
    if (anyPartDrums) {
      now.emplace(bank[ch], prog);
      now.emplace(kDrumBank, prog);
    } else {
      now.emplace(ch == 9 ? kDrumBank : bank[ch], prog);
    }
    used.insert(now.begin(), now.end());
    if (channels) channels[ch].presets.insert(now.begin(), now.end());
  };
  for (const MidiEvent& e : song.events) {
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0xB0:
        if (e.data1 == 0) bank[ch] = e.data2;
        break;
      case 0xC0:
        program[ch] = e.data1;
        use(ch, e.data1);
        break;
      case 0x90:
        if (!noted[ch]) use(ch, program[ch]);
        noted[ch] = true;
        if (channels && e.data1 < 128) channels[ch].keys.set(e.data1);
        break;
      default:
        break;
    }
  }
  return used;
}

// The presets a cut of the font keeps for a piece: all it plays, those the
// synthesizer falls back to when one of them is missing (the same program
// in bank 0, then the piano; on a drum part the standard kit), and what a
// reset gives every channel. A system-exclusive message other than a reset
// may make a part play drums (or the tenth melodies), so then every program
// is kept for both. What the piece selects resolves to the same preset in
// the cut as in the whole font: nothing falls silent or changes.
//
// Each preset is kept for the keys of every channel it may be in force on
// at some note: any program the channel selects anywhere in the piece (a
// position reached by a seek may find any of them in force), what those
// fall back to, and what a reset gives it (the piano, on the tenth the
// standard kit). When a part may turn to drums or back every preset keeps
// every key.
PresetKeys presetsToKeep(const MidiSong& song) {
  const bool partsMayTurn = std::any_of(song.sysex.begin(), song.sysex.end(),
                                        [](const std::string& m) { return !isResetMessage(m); });
  ChannelUse channels[16];
  PresetSet all = instrumentsOf(song, partsMayTurn, channels);
  all.emplace(0, 0);
  all.emplace(kDrumBank, 0);
  auto withFallbacks = [](PresetSet presets) {
    for (auto [bank, program] : PresetSet(presets))
      presets.emplace(bank == kDrumBank ? kDrumBank : 0, bank == kDrumBank ? 0 : program);
    return presets;
  };
  PresetKeys keep;
  for (const auto& preset : withFallbacks(all)) keep[preset];
  if (partsMayTurn) {
    for (auto& [preset, keys] : keep) keys.set();
    return keep;
  }
  for (int ch = 0; ch < 16; ++ch) {
    PresetSet inForce = channels[ch].presets;
    inForce.emplace(ch == 9 ? kDrumBank : 0, 0);
    for (const auto& preset : withFallbacks(inForce)) keep[preset] |= channels[ch].keys;
  }
  return keep;
}

// Whether a cut made for `made` holds every preset of `wanted` with all its
// keys.
bool holds(const PresetKeys& made, const PresetKeys& wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const auto& preset) {
    const auto it = made.find(preset.first);
    return it != made.end() && (preset.second & ~it->second).none();
  });
}

// FluidSynth reads SoundFonts through these: while a cut is being loaded on
// this thread, the cut of its file; otherwise the file itself (which is how
// the samples of a cut are read, from the same offsets).
thread_local const SoundFontCut* tServing = nullptr;

struct ServingCut {
  explicit ServingCut(const SoundFontCut& cut) { tServing = &cut; }
  ~ServingCut() { tServing = nullptr; }
  ServingCut(const ServingCut&) = delete;
  ServingCut& operator=(const ServingCut&) = delete;
};

struct FontFile {
  int fd = -1;
  const SoundFontCut* cut = nullptr;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
};

void* openFont(const char* filename) {
  const int fd = ::open(filename, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto* f = new FontFile{fd, nullptr, static_cast<std::uint64_t>(st.st_size), 0};
  if (tServing && tServing->path() == filename) {
    f->cut = tServing;
    f->size = tServing->size();
  }
  return f;
}

int readFont(void* buf, fluid_long_long_t count, void* handle) {
  auto* f = static_cast<FontFile*>(handle);
  if (count < 0 || static_cast<std::uint64_t>(count) > f->size - std::min(f->pos, f->size)) return FLUID_FAILED;
  const auto n = static_cast<std::size_t>(count);
  char* out = static_cast<char*>(buf);
  if (!(f->cut ? f->cut->read(f->fd, f->pos, out, n) : readFileAt(f->fd, f->pos, out, n))) return FLUID_FAILED;
  f->pos += n;
  return FLUID_OK;
}

int seekFont(void* handle, fluid_long_long_t offset, int origin) {
  auto* f = static_cast<FontFile*>(handle);
  const fluid_long_long_t from = origin == SEEK_SET   ? 0
                                 : origin == SEEK_CUR ? static_cast<fluid_long_long_t>(f->pos)
                                 : origin == SEEK_END ? static_cast<fluid_long_long_t>(f->size)
                                                      : -1;
  if (from < 0) return FLUID_FAILED;
  const fluid_long_long_t to = from + offset;
  if (to < 0 || static_cast<std::uint64_t>(to) > f->size) return FLUID_FAILED;
  f->pos = static_cast<std::uint64_t>(to);
  return FLUID_OK;
}

fluid_long_long_t tellFont(void* handle) { return static_cast<fluid_long_long_t>(static_cast<FontFile*>(handle)->pos); }

int closeFont(void* handle) {
  auto* f = static_cast<FontFile*>(handle);
  ::close(f->fd);
  delete f;
  return FLUID_OK;
}

int presetsOf(fluid_synth_t* synth, int font) {
  fluid_sfont_t* sfont = fluid_synth_get_sfont_by_id(synth, font);
  if (!sfont) return 0;
  int n = 0;
  fluid_sfont_iteration_start(sfont);
  while (fluid_sfont_iteration_next(sfont)) ++n;
  return n;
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

void SynthLoader::start(int sampleRate, const std::string& soundFont, bool wholeFont) {
  if (thread_.joinable()) return;
  thread_ = std::thread([this, sampleRate, soundFont, wholeFont] { run(sampleRate, soundFont, wholeFont); });
}

void SynthLoader::run(int sampleRate, std::string soundFont, bool wholeFont) {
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
  // The loader that reads cuts goes before the synthesizer's own, which
  // reads any font a cut of which FluidSynth refuses.
  fluid_sfloader_t* cutLoader = synth && !wholeFont ? new_fluid_defsfloader(settings_) : nullptr;
  if (cutLoader) {
    fluid_sfloader_set_callbacks(cutLoader, openFont, readFont, seekFont, tellFont, closeFont);
    fluid_synth_add_sfloader(synth, cutLoader);
  }
  int font = -1;
  bool cutting = false;
  if (synth && !soundFont.empty()) {
    // The channels take their instruments when a piece is prepared, not now:
    // a story without music never loads a sample. A font that can be cut is
    // loaded then, cut to the piece's presets; any other whole, now.
    cutting = cutLoader && SoundFontCut::make(soundFont, PresetSet{});
    if (!cutting) {
      font = fluid_synth_sfload(synth, soundFont.c_str(), 0);
      if (font == FLUID_FAILED)
        std::fprintf(stderr, "tovalune: cannot load the SoundFont %s; music stays silent\n", soundFont.c_str());
      else
        fontPresets_.store(presetsOf(synth, font), std::memory_order_release);
    }
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    fontId_ = font;
    cutting_ = cutting;
    fontPath_ = font >= 0 || cutting ? soundFont : std::string();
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
    if (synth && !fontPath_.empty()) fitFont(job->song);
    {
      std::lock_guard<std::mutex> lock(mu_);
      job->ready = true;
      if (!jobs_.empty() && jobs_.front() == job) jobs_.pop_front();
    }
    cv_.notify_all();
  }
}

void SynthLoader::fitFont(const MidiSong& song) {
  // A reset (the piece's own, or the one that puts the synthesizer at a
  // position) gives every channel the piano and the tenth the standard kit:
  // they are pinned too, so that the audio thread never loads a sample.
  PresetSet needed = instrumentsOf(song);
  needed.emplace(0, 0);
  needed.emplace(kDrumBank, 0);
  if (!cutting_) {
    if (fontId_ >= 0) pinInstruments(needed);
    return;
  }
  // The cut in use serves as long as it holds all the piece can use (the
  // presets beyond are never selected); else a cut for this piece is loaded
  // beside it, its instruments pinned (the samples both play are shared, not
  // read again), and the old one goes. No piece plays meanwhile: the audio
  // thread waits for this one's instruments, and the one before is closed.
  const PresetKeys keep = presetsToKeep(song);
  if (fontId_ >= 0 && holds(fontKeeps_, keep)) {
    pinInstruments(needed);
    return;
  }
  const int oldFont = fontId_;
  PresetSet oldPinned;
  oldPinned.swap(pinned_);
  const int font = loadFont(keep);
  if (font == FLUID_FAILED) {
    pinned_.swap(oldPinned);
    if (fontId_ >= 0) pinInstruments(needed);
    return;
  }
  fontId_ = font;
  fontKeeps_ = keep;
  pinInstruments(needed);
  if (oldFont < 0) return;
  fluid_synth_t* synth = this->synth();
  for (auto [bank, program] : oldPinned) fluid_synth_unpin_preset(synth, oldFont, bank, program);
  fluid_synth_sfunload(synth, oldFont, 0);
}

int SynthLoader::loadFont(const PresetKeys& keep) {
  fluid_synth_t* synth = this->synth();
  // A font that no longer cuts (changed on disk since) is loaded whole.
  const std::optional<SoundFontCut> cut = SoundFontCut::make(fontPath_, keep);
  int font = FLUID_FAILED;
  {
    std::optional<ServingCut> serving;
    if (cut) serving.emplace(*cut);
    font = fluid_synth_sfload(synth, fontPath_.c_str(), 0);
  }
  if (font == FLUID_FAILED) {
    std::fprintf(stderr, "tovalune: cannot load the SoundFont %s; music stays silent\n", fontPath_.c_str());
    return font;
  }
  // A cut FluidSynth refused was loaded whole by its own loader: the font
  // stays whole from now on.
  const int presets = presetsOf(synth, font);
  if (!cut || presets > cut->presetCount()) cutting_ = false;
  fontPresets_.store(presets, std::memory_order_release);
  return font;
}

void SynthLoader::pinInstruments(const PresetSet& needed) {
  fluid_synth_t* synth = this->synth();
  PresetSet wanted;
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
