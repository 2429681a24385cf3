#include "platform/audio/FluidSequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "platform/audio/MidiFile.h"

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

constexpr double kEpsilonMs = 1e-6;
// FluidSynth's default gain of 0.2 leaves General MIDI pieces faint next to
// the wave sounds; 0.5 keeps dense passages clear of clipping.
constexpr double kGain = 0.5;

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

// Resets as General MIDI, GS and XG files send them. They all restore the
// synthesizer's power-on state but keep its GS reading of bank selects:
// the sound set these pieces were written for answers to variation banks
// even after a "GM on".
bool isReset(const std::string& m) {
  auto at = [&](std::size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : 0xFFu; };
  const bool gmOn = at(0) == 0x7E && at(2) == 0x09 && (at(3) == 0x01 || at(3) == 0x03);
  const bool gsReset = at(0) == 0x41 && at(2) == 0x42 && at(3) == 0x12 && (at(4) == 0x40 || at(4) == 0x00) &&
                       at(5) == 0x00 && at(6) == 0x7F;
  const bool xgOn = at(0) == 0x43 && (at(1) & 0xF0) == 0x10 && at(2) == 0x4C && at(3) == 0x00 && at(4) == 0x00 &&
                    at(5) == 0x7E && at(6) == 0x00;
  return gmOn || gsReset || xgOn;
}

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

enum class State { Stopped, Playing, Paused };

struct Piece {
  std::string alias;  // lower case
  MidiSong song;
  std::size_t next = 0;  // first event not yet sent
  double posMs = 0;
  State state = State::Stopped;
};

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

struct FluidSequencer::Impl {
  explicit Impl(int sampleRate, const std::string& soundFont) : rate(sampleRate) {
    quietFluidSynth();
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_settings_setint(settings, "synth.device-id", 0x10);  // the GS default, as the pieces address it
    fluid_settings_setstr(settings, "synth.midi-bank-select", "gs");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    // Making the synthesizer and loading a large SoundFont take a while; the
    // program starts meanwhile, and nothing touches the synthesizer before
    // `ready` (the first open waits for it).
    loader = std::thread([this, soundFont] {
      synth = new_fluid_synth(settings);
      if (synth && !soundFont.empty() && fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED)
        std::fprintf(stderr, "tovalune: cannot load the SoundFont %s; music stays silent\n", soundFont.c_str());
      ready = true;
    });
  }
  ~Impl() {
    waitReady();
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }

  void waitReady() {
    if (loader.joinable()) loader.join();
  }

  // --- with `mu` held ------------------------------------------------------
  void silence() {
    if (ready && synth) fluid_synth_all_sounds_off(synth, -1);
  }
  void send(const MidiEvent& e, const Piece& p) {
    if (!synth) return;
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth, ch, e.data1);
        break;
      case 0x90:
        if (e.data2)
          fluid_synth_noteon(synth, ch, e.data1, e.data2);
        else
          fluid_synth_noteoff(synth, ch, e.data1);
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth, ch, e.data1, e.data2);
        break;
      case 0xB0:
        fluid_synth_cc(synth, ch, e.data1, e.data2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth, ch, e.data1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth, ch, e.data1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(synth, ch, e.data1 | (e.data2 << 7));
        break;
      case 0xF0: {
        const std::string& m = p.song.sysex[e.sysex];
        if (isReset(m))
          fluid_synth_system_reset(synth);
        else
          fluid_synth_sysex(synth, m.data(), static_cast<int>(m.size()), nullptr, nullptr, nullptr, 0);
        break;
      }
      default:
        break;
    }
  }
  // Stopped at `ms`, with every program, controller, bend and system message
  // before it in force, so that playing on sounds as if it had played there.
  void seek(Piece& p, double ms) {
    silence();
    if (synth) fluid_synth_system_reset(synth);
    const auto& ev = p.song.events;
    p.next = 0;
    while (p.next < ev.size() && ev[p.next].ms < ms) {
      const MidiEvent& e = ev[p.next++];
      const int kind = e.status & 0xF0;
      if (kind != 0x80 && kind != 0x90 && kind != 0xA0) send(e, p);
    }
    p.posMs = ms;
    p.state = State::Stopped;
  }

  int rate;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::thread loader;
  std::atomic<bool> ready{false};
  std::mutex mu;
  std::optional<Piece> piece;
  std::vector<float> left, right;
};

FluidSequencer::FluidSequencer(int sampleRate, const std::string& soundFont)
    : impl_(std::make_unique<Impl>(sampleRate, soundFont)) {}

FluidSequencer::FluidSequencer(AudioOutput& output)
    // Where nobody can hear the music it still keeps its time, but the
    // SoundFont is not worth loading nor the voices worth computing.
    : impl_(std::make_unique<Impl>(output.sampleRate(), output.audible() ? findSoundFont() : std::string())),
      output_(&output) {
  output.setMusic(this);
}

FluidSequencer::~FluidSequencer() {
  if (output_) output_->setMusic(nullptr);
}

int FluidSequencer::channelProgram(int channel) {
  impl_->waitReady();
  std::lock_guard<std::mutex> lock(impl_->mu);
  int font = 0, bank = 0, program = -1;
  if (!impl_->synth || fluid_synth_get_program(impl_->synth, channel, &font, &bank, &program) != FLUID_OK) return -1;
  return program;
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
    // Only a regular file of a MIDI file's size is read; anything else (a
    // folder, a FIFO, a device, a file that cannot be read) is not there.
    std::string bytes;
    try {
      bytes = readRegularFile(path, FileKind::Midi);
    } catch (const RuntimeError&) {
      return kFileNotFound;
    }
    std::optional<MidiSong> song = MidiSong::parse(bytes);
    if (!song) return kBadFile;
    s.waitReady();
    std::lock_guard<std::mutex> lock(s.mu);
    s.piece = Piece{alias, std::move(*song)};
    s.seek(*s.piece, 0);
    return kOk;
  }

  if (w.size() < 2) return kUnknownCommand;
  std::lock_guard<std::mutex> lock(s.mu);
  if (verb == "close" && is(w[1], "all")) {
    s.silence();
    s.piece.reset();
    return kOk;
  }
  if (!s.piece || s.piece->alias != w[1].lower) return kNotOpen;
  Piece& p = *s.piece;
  const std::vector<Word> args(w.begin() + 2, w.end());
  const double lengthMs = std::floor(p.song.lengthMs + kEpsilonMs);
  // A target in whole milliseconds, "start" or "end"; none beyond the piece.
  auto target = [&](const Word& word) -> std::optional<double> {
    if (is(word, "start")) return 0.0;
    if (is(word, "end")) return p.song.lengthMs;
    std::optional<double> ms = parseMs(word);
    if (ms && *ms > lengthMs) return std::nullopt;
    return ms;
  };

  if (verb == "close") {
    s.silence();
    s.piece.reset();
    return kOk;
  }
  if (verb == "play") {
    if (!args.empty()) {
      if (args.size() != 2 || !is(args[0], "from")) return kUnsupported;
      std::optional<double> from = target(args[1]);
      if (!from) return kOutOfRange;
      s.seek(p, *from);
    }
    // At its end a piece has nothing left to play and stays stopped.
    const bool atEnd = p.next >= p.song.events.size() && p.posMs + kEpsilonMs >= p.song.lengthMs;
    if (!atEnd) p.state = State::Playing;
    return kOk;
  }
  if (verb == "seek") {
    if (args.size() != 2 || !is(args[0], "to")) return kUnsupported;
    std::optional<double> to = target(args[1]);
    if (!to) return kOutOfRange;
    s.seek(p, *to);
    return kOk;
  }
  if (verb == "stop") {
    if (p.state != State::Stopped) s.silence();
    p.state = State::Stopped;  // the position stays where it is
    return kOk;
  }
  if (verb == "pause") {
    if (p.state == State::Playing) {
      s.silence();
      p.state = State::Paused;
    }
    return kOk;
  }
  if (verb == "resume") {
    if (p.state == State::Paused) p.state = State::Playing;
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
      answer = wholeMs(p.song.lengthMs);
    else if (args.size() == 1 && is(args[0], "mode"))
      answer = p.state == State::Playing ? "playing" : p.state == State::Paused ? "paused" : "stopped";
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

void FluidSequencer::render(std::int16_t* stereo, int frames) {
  Impl& s = *impl_;
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.ready || !s.synth || frames <= 0) {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
    return;
  }
  s.left.resize(static_cast<std::size_t>(frames));
  s.right.resize(static_cast<std::size_t>(frames));
  int done = 0;
  while (done < frames) {
    int chunk = frames - done;
    const bool playing = s.piece && s.piece->state == State::Playing;
    if (playing) {
      Piece& p = *s.piece;
      const auto& ev = p.song.events;
      while (p.next < ev.size() && ev[p.next].ms <= p.posMs + kEpsilonMs) s.send(ev[p.next++], p);
      if (p.next >= ev.size() && p.posMs + kEpsilonMs >= p.song.lengthMs) {
        // The last event has played: the piece has ended, at its length.
        p.state = State::Stopped;
        p.posMs = p.song.lengthMs;
      } else {
        const double until = p.next < ev.size() ? ev[p.next].ms : p.song.lengthMs;
        const double toEvent = std::ceil((until - p.posMs) * s.rate / 1000.0 - 1e-9);
        chunk = static_cast<int>(std::clamp(toEvent, 1.0, static_cast<double>(chunk)));
      }
    }
    fluid_synth_write_float(s.synth, chunk, s.left.data() + done, 0, 1, s.right.data() + done, 0, 1);
    if (s.piece && s.piece->state == State::Playing) s.piece->posMs += chunk * 1000.0 / s.rate;
    done += chunk;
  }
  for (int i = 0; i < frames; ++i) {
    auto toS16 = [](float v) {
      return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32767.0f, -32768.0f, 32767.0f)));
    };
    stereo[2 * i] = toS16(s.left[static_cast<std::size_t>(i)]);
    stereo[2 * i + 1] = toS16(s.right[static_cast<std::size_t>(i)]);
  }
}

}  // namespace tova::audio
