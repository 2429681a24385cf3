#include "platform/audio/FluidSequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "platform/audio/MidiFile.h"
#include "platform/audio/SequencerState.h"

namespace tova::audio {

namespace {

// Failure codes of the command language; every failure leaves things as
// they were. Callers only ever tell zero from non-zero.
enum Code : int {
  kOk = 0,
  kUnknownCommand = 261,
  kNotOpen = FluidSequencer::kNotOpenCode,
  kUnsupported = 274,
  kFileNotFound = 275,
  kOutOfRange = 282,
  kAliasInUse = 289,
  kBadFile = 296,
};

struct Word {
  std::string text;   // as written
  std::string lower;  // for matching keywords
  bool quoted = false;
};

std::vector<Word> splitWords(const std::string& command) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ' || command[i] == '\t') {
      ++i;
      continue;
    }
    Word w;
    if (command[i] == '"') {
      const std::size_t close = command.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? command.size() : close;
      w.text = command.substr(i + 1, end - i - 1);
      w.quoted = true;
      i = end == command.size() ? end : end + 1;
    } else {
      const std::size_t end = std::min(command.find_first_of(" \t", i), command.size());
      w.text = command.substr(i, end - i);
      i = end;
    }
    for (char c : w.text) w.lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    words.push_back(std::move(w));
  }
  return words;
}

bool is(const Word& w, const char* keyword) { return !w.quoted && w.lower == keyword; }

// A position in milliseconds: digits only.
std::optional<double> parseMs(const Word& w) {
  if (w.text.empty() || w.text.size() > 10 ||
      !std::all_of(w.text.begin(), w.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::strtod(w.text.c_str(), nullptr);
}

std::string wholeMs(double ms) { return std::to_string(static_cast<long long>(std::floor(ms + kEpsilonMs))); }

// Reads and parses a MIDI file. Only a regular file of a MIDI file's size is
// read; anything else (a folder, a FIFO, a device, a file that cannot be
// read) is not there, and bytes that are no MIDI file are a bad file. Either
// is a failed open and nothing more.
// Reads the file and its timing; the events are read by the loader thread.
int readSong(const std::string& path, std::shared_ptr<LoadedSong>& song) {
  try {
    std::string bytes = readRegularFile(path, FileKind::Midi);
    const std::optional<MidiSong> timing = MidiSong::parse(bytes, nullptr, MidiSong::Keep::TimingOnly);
    if (!timing) return kBadFile;
    song = std::make_shared<LoadedSong>(std::move(bytes), timing->lengthMs);
  } catch (const RuntimeError&) {
    return kFileNotFound;
  } catch (const std::exception&) {
    return kBadFile;
  }
  return kOk;
}

double steadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string findSoundFont() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* named = std::getenv("TOVALUNE_SOUNDFONT"); named && *named) {
    if (fs::is_regular_file(named, ec)) return named;
    std::fprintf(stderr, "tovalune: TOVALUNE_SOUNDFONT names no file: %s\n", named);
  }
  for (const char* path : {"/usr/share/sounds/sf2/MuseScore_General.sf2", "/usr/share/sounds/sf3/MuseScore_General.sf3",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                           "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"}) {
    if (fs::is_regular_file(path, ec)) return path;
  }
  return {};
}

FluidSequencer::FluidSequencer() : impl_(std::make_unique<Impl>()) { impl_->now = steadyMs; }

FluidSequencer::FluidSequencer(int sampleRate, const std::string& soundFont, bool wholeFont) : FluidSequencer() {
  impl_->wholeFont = wholeFont;
  load(sampleRate, soundFont);
  followRender();
}

FluidSequencer::FluidSequencer(AudioOutput& output)
    // Where nobody can hear the music it still keeps its time, but the
    // SoundFont is not worth loading nor the voices worth computing.
    : FluidSequencer(output.sampleRate(), output.audible() ? findSoundFont() : std::string()) {
  output_ = &output;
  output.setMusic(this);
}

FluidSequencer::~FluidSequencer() {
  if (output_) output_->setMusic(nullptr);
}

void FluidSequencer::Impl::startLoading(int sampleRate, const std::string& soundFont) {
  if (loader.started()) return;
  rate = sampleRate;
  audio.limiter.setRate(sampleRate);
  loader.start(sampleRate, soundFont, wholeFont);
}

void FluidSequencer::load(int sampleRate, const std::string& soundFont) {
  std::lock_guard<std::mutex> lock(impl_->loadMu);
  impl_->startLoading(sampleRate, soundFont);
}

void FluidSequencer::loadWhenWanted(int sampleRate, const std::string& soundFont) {
  std::lock_guard<std::mutex> lock(impl_->loadMu);
  if (impl_->musicWanted)
    impl_->startLoading(sampleRate, soundFont);
  else
    impl_->deferredLoad.emplace(sampleRate, soundFont);
}

bool FluidSequencer::loadingStarted() {
  std::lock_guard<std::mutex> lock(impl_->loadMu);
  return impl_->loader.started();
}

void FluidSequencer::expectMusic() {
  std::function<void()> wanted;
  {
    std::lock_guard<std::mutex> lock(impl_->loadMu);
    if (!impl_->musicWanted) wanted = impl_->onWanted;
    impl_->musicWanted = true;
    if (impl_->deferredLoad) {
      const auto [sampleRate, soundFont] = std::move(*impl_->deferredLoad);
      impl_->deferredLoad.reset();
      impl_->startLoading(sampleRate, soundFont);
    }
  }
  if (wanted) wanted();
}

void FluidSequencer::setOnWanted(std::function<void()> onWanted) {
  std::lock_guard<std::mutex> lock(impl_->loadMu);
  impl_->onWanted = std::move(onWanted);
}

void FluidSequencer::followRender() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->settle();
  impl_->renderClock = true;
  impl_->changed(true);
}

void FluidSequencer::followSteady() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (!impl_->renderClock) return;
  impl_->renderClock = false;
  if (impl_->piece) impl_->piece->sinceMs = impl_->now();
}

bool FluidSequencer::silent() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  const bool playing = impl_->piece && impl_->piece->state == PieceState::Playing;
  return !playing && impl_->silent.load();
}

void FluidSequencer::setEchoMs(int ms) { impl_->echoMs = ms; }

void FluidSequencer::setOnPlay(std::function<void()> onPlay) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->onPlay = std::move(onPlay);
}

void FluidSequencer::setClock(std::function<double()> nowMs) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->now = std::move(nowMs);
}

void FluidSequencer::setVolume(int percent) {
  // On a loudness-like curve: half the percent is about a quarter of the
  // amplitude (-12 dB).
  const float f = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  impl_->volume = f * f;
}

bool FluidSequencer::waitReady(int timeoutMs) {
  std::shared_ptr<LoadedSong> loaded;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    if (impl_->piece) loaded = impl_->piece->loaded;
  }
  return impl_->loader.waitReady(loaded.get(), timeoutMs);
}

int FluidSequencer::channelProgram(int channel) {
  if (!impl_->loader.waitReady(nullptr, 30000)) return -1;
  int font = 0, bank = 0, program = -1;
  if (fluid_synth_get_program(impl_->loader.synth(), channel, &font, &bank, &program) != FLUID_OK) return -1;
  return program;
}

int FluidSequencer::fontPresets() {
  if (!waitReady()) return -1;
  return impl_->loader.fontPresets();
}

int FluidSequencer::sendString(const std::string& command, std::string& reply, int replyLimit) {
  reply.clear();
  std::vector<Word> w = splitWords(command);
  // "wait" and "notify" may end any command; this sequencer never calls back.
  while (!w.empty() && (is(w.back(), "wait") || is(w.back(), "notify"))) w.pop_back();
  if (w.empty()) return kUnknownCommand;
  Impl& s = *impl_;
  const std::string& verb = w[0].lower;

  if (verb == "open") {
    std::string alias, type;
    while (w.size() >= 3) {
      const std::size_t n = w.size();
      if (is(w[n - 2], "alias"))
        alias = w[n - 1].lower;
      else if (is(w[n - 2], "type"))
        type = w[n - 1].lower;
      else
        break;
      w.resize(n - 2);
    }
    // One element, the path: an empty path leaves only the keywords.
    if (w.size() != 2 || (!w[1].quoted && (is(w[1], "type") || is(w[1], "alias")))) return kFileNotFound;
    if (!type.empty() && type != "sequencer") return kUnsupported;
    const std::string& path = w[1].text;
    if (alias.empty()) alias = w[1].lower;
    {
      std::lock_guard<std::mutex> lock(s.mu);
      if (s.piece) return kAliasInUse;
    }
    std::shared_ptr<LoadedSong> loaded;
    if (const int failed = readSong(path, loaded)) return failed;
    expectMusic();
    s.loader.prepare(loaded);
    std::lock_guard<std::mutex> lock(s.mu);
    s.piece = PieceModel{alias, std::move(loaded)};
    s.changed(true);
    return kOk;
  }

  if (w.size() < 2) return kUnknownCommand;
  std::lock_guard<std::mutex> lock(s.mu);
  if (verb == "close" && is(w[1], "all")) {
    s.piece.reset();
    s.changed(true);
    return kOk;
  }
  if (!s.piece || s.piece->alias != w[1].lower) return kNotOpen;
  s.settle();
  PieceModel& p = *s.piece;
  const std::vector<Word> args(w.begin() + 2, w.end());
  const double lengthMs = std::floor(p.lengthMs() + kEpsilonMs);
  // Stopped at `ms`; the audio thread puts the synthesizer there.
  auto seek = [&](double ms) {
    p.posMs = ms;
    p.state = PieceState::Stopped;
    s.changed(true);
  };
  // A target in whole milliseconds, "start" or "end"; none beyond the piece.
  auto target = [&](const Word& word) -> std::optional<double> {
    if (is(word, "start")) return 0.0;
    if (is(word, "end")) return p.lengthMs();
    std::optional<double> ms = parseMs(word);
    if (ms && *ms > lengthMs) return std::nullopt;
    return ms;
  };

  if (verb == "close") {
    s.piece.reset();
    s.changed(true);
    return kOk;
  }
  if (verb == "play") {
    if (!args.empty()) {
      if (args.size() != 2 || !is(args[0], "from")) return kUnsupported;
      std::optional<double> from = target(args[1]);
      if (!from) return kOutOfRange;
      seek(*from);
    }
    // At its end a piece has nothing left to play and stays stopped.
    if (p.state != PieceState::Playing && p.posMs + kEpsilonMs < p.lengthMs()) {
      p.state = PieceState::Playing;
      p.sinceMs = s.now();
      s.changed(false);
      if (s.onPlay) s.onPlay();
    }
    return kOk;
  }
  if (verb == "seek") {
    if (args.size() != 2 || !is(args[0], "to")) return kUnsupported;
    std::optional<double> to = target(args[1]);
    if (!to) return kOutOfRange;
    seek(*to);
    return kOk;
  }
  if (verb == "stop") {
    p.state = PieceState::Stopped;  // the position stays where it is
    s.changed(false);
    return kOk;
  }
  if (verb == "pause") {
    if (p.state == PieceState::Playing) {
      p.state = PieceState::Paused;
      s.changed(false);
    }
    return kOk;
  }
  if (verb == "resume") {
    if (p.state == PieceState::Paused) {
      p.state = PieceState::Playing;
      p.sinceMs = s.now();
      s.changed(false);
      if (s.onPlay) s.onPlay();
    }
    return kOk;
  }
  if (verb == "set") {
    const bool ms = args.size() == 3 && is(args[0], "time") && is(args[1], "format") &&
                    (is(args[2], "milliseconds") || is(args[2], "ms"));
    return ms ? kOk : kUnsupported;
  }
  if (verb == "status") {
    std::string answer;
    if (args.size() == 1 && is(args[0], "position"))
      answer = wholeMs(p.posMs);
    else if (args.size() == 1 && is(args[0], "length"))
      answer = wholeMs(p.lengthMs());
    else if (args.size() == 1 && is(args[0], "mode"))
      answer = p.state == PieceState::Playing  ? "playing"
               : p.state == PieceState::Paused ? "paused"
                                               : "stopped";
    else if (args.size() == 1 && is(args[0], "ready"))
      answer = "true";
    else if (args.size() == 2 && is(args[0], "time") && is(args[1], "format"))
      answer = "milliseconds";
    else
      return kUnsupported;
    reply = answer.substr(0, static_cast<std::size_t>(std::max(replyLimit, 0)));
    return kOk;
  }
  return kUnknownCommand;
}

}  // namespace tova::audio
