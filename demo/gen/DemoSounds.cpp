// The demo's music is written note by note into standard MIDI files; its
// sounds are synthesised sample by sample into wave files. Everything comes
// out the same on every build.
#include "DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace tova::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- standard MIDI files ----------------------------------------------------

std::string bigEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

std::string varLength(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

class Track {
 public:
  void note(std::uint32_t tick, int ch, int key, int velocity, std::uint32_t length) {
    add(tick, 2, {static_cast<char>(0x90 | ch), static_cast<char>(key), static_cast<char>(velocity)});
    add(tick + length, 0, {static_cast<char>(0x80 | ch), static_cast<char>(key), 0x40});
  }
  void program(std::uint32_t tick, int ch, int program) {
    add(tick, 1, {static_cast<char>(0xC0 | ch), static_cast<char>(program)});
  }
  void control(std::uint32_t tick, int ch, int number, int value) {
    add(tick, 1, {static_cast<char>(0xB0 | ch), static_cast<char>(number), static_cast<char>(value)});
  }
  void tempo(std::uint32_t tick, std::uint32_t usPerBeat) { meta(tick, 0x51, bigEndian(usPerBeat, 3)); }
  void meta(std::uint32_t tick, int type, const std::string& data) {
    add(tick, 1,
        "\xFF" + std::string(1, static_cast<char>(type)) + varLength(static_cast<std::uint32_t>(data.size())) + data);
  }
  void sysex(std::uint32_t tick, const std::string& body) {
    add(tick, 1, "\xF0" + varLength(static_cast<std::uint32_t>(body.size() + 1)) + body + "\xF7");
  }

  std::string chunk(std::uint32_t endTick) const {
    auto sorted = events_;
    // At one tick: notes end first, then settings, then notes begin.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    std::uint32_t now = 0;
    for (const Event& e : sorted) {
      // A note that rings past the end is cut there, so a loop back to the
      // start follows the last bar at once.
      const std::uint32_t tick = std::min(e.tick, endTick);
      body += varLength(tick - now) + e.bytes;
      now = tick;
    }
    body += varLength(std::max(endTick, now) - now) + std::string("\xFF\x2F\x00", 3);
    return "MTrk" + bigEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
  }

 private:
  struct Event {
    std::uint32_t tick;
    int order;
    std::string bytes;
  };
  void add(std::uint32_t tick, int order, std::string bytes) { events_.push_back({tick, order, std::move(bytes)}); }
  std::vector<Event> events_;
};

std::string midiFile(int format, int division, const std::vector<Track>& tracks, std::uint32_t endTick) {
  std::string out = "MThd" + bigEndian(6, 4) + bigEndian(static_cast<std::uint32_t>(format), 2) +
                    bigEndian(static_cast<std::uint32_t>(tracks.size()), 2) +
                    bigEndian(static_cast<std::uint32_t>(division), 2);
  for (const Track& t : tracks) out += t.chunk(endTick);
  return out;
}

const std::string kGsReset("\x41\x10\x42\x12\x40\x00\x7F\x00\x41", 9);
const std::string kGmOn("\x7E\x7F\x09\x01", 4);

// Channels of the title theme.
enum { kPiano = 0, kStrings = 1, kBass = 2, kFlute = 3, kDrums = 9 };

struct Chord {
  int bass;         // a low root
  int arpeggio[5];  // rising chord tones for the piano
  int pad[3];       // the strings' voicing
};
// D major: D, Bm, G, A and Em.
const Chord kD{38, {50, 57, 62, 66, 69}, {62, 66, 69}};
const Chord kBm{35, {47, 54, 59, 62, 66}, {59, 62, 66}};
const Chord kG{31, {43, 50, 55, 59, 62}, {59, 62, 67}};
const Chord kA{33, {45, 52, 57, 61, 64}, {57, 61, 64}};
const Chord kEm{40, {40, 47, 52, 55, 59}, {59, 64, 67}};

struct Note {
  std::uint32_t at, length;
  int key;
};

std::string titleTheme() {
  constexpr std::uint32_t q = 480, bar = 4 * q;
  constexpr std::uint32_t introStart = q;                     // after a setup beat
  constexpr std::uint32_t themeStart = introStart + 2 * bar;  // 6.75 s in
  constexpr std::uint32_t end = themeStart + 8 * bar;         // 26.75 s in

  Track conductor;
  conductor.meta(0, 0x03, "title");
  conductor.meta(0, 0x58, std::string("\x04\x02\x18\x08", 4));  // 4/4
  conductor.sysex(0, kGsReset);
  conductor.tempo(0, 750000);           // 80 beats a minute
  conductor.tempo(themeStart, 625000);  // 96 for the theme

  Track piano, strings, bass, flute, drums;
  const struct {
    Track* track;
    int channel, program, volume, pan, reverb;
  } parts[] = {{&piano, kPiano, 0, 112, 48, 50},
               {&strings, kStrings, 48, 96, 80, 70},
               {&bass, kBass, 32, 118, 64, 30},
               {&flute, kFlute, 73, 116, 70, 60},
               {&drums, kDrums, 0, 84, 64, 40}};
  for (const auto& p : parts) {
    p.track->control(q / 2, p.channel, 0, 0);  // bank select: the capital tones
    p.track->program(q / 2, p.channel, p.program);
    p.track->control(q / 2, p.channel, 7, p.volume);
    p.track->control(q / 2, p.channel, 10, p.pan);
    p.track->control(q / 2, p.channel, 91, p.reverb);
  }

  auto arpeggio = [&](std::uint32_t at, const Chord& c, int lift, int velocity) {
    const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int i = 0; i < 8; ++i)
      piano.note(at + i * (q / 2), kPiano, c.arpeggio[order[i]] + lift, velocity - (i % 2) * 8, q * 3 / 4);
  };
  auto pad = [&](std::uint32_t at, const Chord& c, int velocity) {
    for (int key : c.pad) strings.note(at, kStrings, key, velocity, bar - 20);
  };

  // Intro: the piano rises over a held chord, D then A.
  arpeggio(introStart, kD, 0, 64);
  pad(introStart, kD, 40);
  bass.note(introStart, kBass, 38, 60, bar - 20);
  for (int i = 0; i < 8; ++i)
    piano.note(introStart + bar + i * (q / 2), kPiano, kA.arpeggio[i % 5] + (i < 5 ? 12 : 24), 60 - i * 3, q);
  pad(introStart + bar, kA, 44);
  bass.note(introStart + bar, kBass, 33, 64, bar - 20);

  // The theme: eight bars that lead back into their own start.
  const Chord* chords[8] = {&kD, &kBm, &kG, &kA, &kD, &kBm, &kEm, &kA};
  const std::vector<Note> melody[8] = {
      {{0, 960, 78}, {960, 480, 76}, {1440, 480, 74}},
      {{0, 720, 74}, {720, 240, 73}, {960, 960, 71}},
      {{0, 480, 71}, {480, 480, 74}, {960, 480, 79}, {1440, 480, 78}},
      {{0, 1440, 76}},
      {{0, 480, 78}, {480, 480, 81}, {960, 480, 78}, {1440, 480, 74}},
      {{0, 480, 71}, {480, 480, 74}, {960, 960, 78}},
      {{0, 480, 79}, {480, 480, 78}, {960, 480, 76}, {1440, 480, 74}},
      {{0, 960, 73}, {960, 960, 69}},
  };
  for (int b = 0; b < 8; ++b) {
    const std::uint32_t at = themeStart + static_cast<std::uint32_t>(b) * bar;
    const Chord& c = *chords[b];
    arpeggio(at, c, 0, 56);
    pad(at, c, 46);
    bass.note(at, kBass, c.bass, 92, 2 * q - 30);
    bass.note(at + 2 * q, kBass, c.bass + 7, 80, q - 30);
    bass.note(at + 3 * q, kBass, c.bass + 12, 76, q - 30);
    for (const Note& n : melody[b]) flute.note(at + n.at, kFlute, n.key, 92, n.length - 30);
    for (int i = 0; i < 8; ++i) drums.note(at + i * (q / 2), kDrums, 42, i % 2 ? 26 : 40, q / 4);  // closed hi-hat
    drums.note(at, kDrums, 36, 76, q / 2);                                                         // kick
    drums.note(at + 2 * q, kDrums, 36, 64, q / 2);
    if (b % 2) drums.note(at + 3 * q, kDrums, 37, 44, q / 2);  // side stick
  }
  drums.note(themeStart, kDrums, 49, 56, bar);  // a soft crash where the theme begins

  return midiFile(1, 480, {conductor, piano, strings, bass, flute, drums}, end);
}

std::string musicBoxPhrase() {
  constexpr std::uint32_t q = 480, bar = 3 * q, start = q / 2;
  Track t;  // format 0: everything in one track
  t.meta(0, 0x03, "once");
  t.meta(0, 0x58, std::string("\x03\x02\x18\x08", 4));  // 3/4
  t.sysex(0, kGmOn);
  t.tempo(0, 600000);       // 100 beats a minute
  t.program(q / 4, 0, 10);  // music box
  t.program(q / 4, 1, 8);   // celesta
  t.control(q / 4, 0, 91, 80);
  t.control(q / 4, 1, 91, 80);
  t.control(q / 4, 0, 7, 120);
  t.control(q / 4, 1, 7, 84);

  const std::vector<Note> tune = {{0, q, 76},          {q, q, 73},           {2 * q, q, 69},
                                  {bar, q, 71},        {bar + q, q, 73},     {bar + 2 * q, q, 74},
                                  {2 * bar, q, 76},    {2 * bar + q, q, 78}, {2 * bar + 2 * q, q, 80},
                                  {3 * bar, 3 * q, 81}};
  for (const Note& n : tune) t.note(start + n.at, 0, n.key, 96, n.length);
  const std::vector<std::vector<int>> chords = {{57, 64}, {62, 66}, {52, 56, 59}, {57, 61, 64}};
  for (std::size_t b = 0; b < chords.size(); ++b)
    for (int key : chords[b]) t.note(start + static_cast<std::uint32_t>(b) * bar, 1, key, 60, bar - 40);
  // The last bar slows down, as a music box winding down.
  t.tempo(start + 3 * bar, 800000);
  t.tempo(start + 3 * bar + 2 * q, 1000000);
  return midiFile(0, 480, {t}, start + 4 * bar + q);
}

// --- wave files ---------------------------------------------------------------

constexpr int kWaveRate = 22050;

std::string waveFile(const std::vector<double>& samples) {
  auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  std::string data;
  data.reserve(samples.size() * 2);
  for (double s : samples) {
    const auto v = static_cast<std::int16_t>(std::lrint(std::clamp(s, -1.0, 1.0) * 32767));
    data += le(static_cast<std::uint16_t>(v), 2);
  }
  return "RIFF" + le(static_cast<std::uint32_t>(36 + data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
         le(1, 2) + le(kWaveRate, 4) + le(kWaveRate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
         le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

void normalise(std::vector<double>& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::fabs(v));
  if (max > 0)
    for (double& v : s) v *= peak / max;
}

// A struck bell: inharmonic partials, the high ones dying first.
std::vector<double> chime() {
  const double base = 1046.5;  // C6
  const struct {
    double ratio, amplitude, decay;
  } partials[] = {{0.5, 0.3, 1.8},  {1.0, 1.0, 1.2},  {1.19, 0.4, 0.9}, {1.5, 0.25, 0.8},
                  {2.0, 0.35, 0.6}, {2.74, 0.2, 0.4}, {3.76, 0.12, 0.3}};
  std::vector<double> s(static_cast<std::size_t>(kWaveRate * 2.2));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kWaveRate;
    double v = 0;
    for (const auto& p : partials) v += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * kPi * base * p.ratio * t);
    s[i] = v * std::min(1.0, t / 0.003);  // a 3 ms strike, no click
  }
  normalise(s, 0.6);
  return s;
}

// Surf: noise through a filter that brightens as each wave breaks, twice in
// eight seconds. The swell repeats exactly, and the last half second is
// blended into the first, so the loop has no seam.
std::vector<double> surf() {
  const std::size_t length = kWaveRate * 8, blend = kWaveRate / 2;
  std::vector<double> s(length + blend);
  std::uint32_t seed = 20240611u;
  double bright = 0, dull = 0, rumble = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (seed >> 8) / 8388608.0 - 1.0;
    const double phase = std::fmod(static_cast<double>(i) / kWaveRate, 4.0) / 4.0;
    // Rises slowly, breaks at about two thirds of the cycle, then drains away.
    const double swell = phase < 0.65 ? std::pow(phase / 0.65, 2) : std::exp(-(phase - 0.65) * 9);
    bright += (0.08 + 0.3 * swell) * (noise - bright);
    dull += 0.03 * (noise - dull);
    rumble += 0.004 * (noise - rumble);
    s[i] = (0.15 + 0.85 * swell) * (0.6 * bright + 0.8 * dull) + 3.0 * rumble;
  }
  for (std::size_t i = 0; i < blend; ++i) {
    const double w = static_cast<double>(i) / blend;
    s[i] = s[i] * w + s[length + i] * (1 - w);
  }
  s.resize(length);
  normalise(s, 0.5);
  return s;
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& why) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) why = "cannot write " + path;
  return static_cast<bool>(out);
}

}  // namespace

bool writeSoundAssets(const std::string& dataDir, std::string& why) {
  return writeFile(dataDir + "/title.mid", titleTheme(), why) &&
         writeFile(dataDir + "/once.mid", musicBoxPhrase(), why) &&
         writeFile(dataDir + "/chime.wav", waveFile(chime()), why) &&
         writeFile(dataDir + "/waves.wav", waveFile(surf()), why);
}

}  // namespace tova::demo
