#include "platform/audio/MidiFile.h"

#include <algorithm>

namespace tova::audio {

namespace {

std::uint32_t be(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// RIFF writes its chunk lengths low byte first.
std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// One track's bytes, read forward with every read checked against the end.
class TrackReader {
 public:
  explicit TrackReader(std::string_view bytes) : b_(bytes) {}
  bool done() const { return p_ >= b_.size(); }
  bool byte(std::uint8_t& v) {
    if (p_ >= b_.size()) return false;
    v = static_cast<std::uint8_t>(b_[p_++]);
    return true;
  }
  std::uint8_t peek() const { return static_cast<std::uint8_t>(b_[p_]); }
  // A variable-length quantity: at most four bytes of seven bits.
  bool vlq(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t c;
      if (!byte(c)) return false;
      v = (v << 7) | (c & 0x7Fu);
      if (!(c & 0x80u)) return true;
    }
    return false;
  }
  bool take(std::uint32_t n, std::string_view& out) {
    if (n > b_.size() - p_) return false;
    out = b_.substr(p_, n);
    p_ += n;
    return true;
  }

 private:
  std::string_view b_;
  std::size_t p_ = 0;
};

struct TempoChange {
  std::uint32_t tick;
  std::uint32_t usPerQuarter;
};

// Bytes that may turn up inside a track although a file has no use for them:
// the undefined system statuses and the real-time ones (clock, start,
// continue, stop, active sensing). Files recorded from a live stream carry
// them; they mean nothing here and are passed over.
bool isStray(std::uint8_t b) { return b == 0xF4 || b == 0xF5 || (b >= 0xF8 && b <= 0xFE); }

// Data bytes of system common messages, which have no meaning in a file either.
int commonDataBytes(std::uint8_t status) {
  switch (status) {
    case 0xF1: case 0xF3: return 1;  // time-code quarter frame, song select
    case 0xF2: return 2;              // song position
    default: return 0;                // tune request
  }
}

// Reads one track into `song`, its ticks shifted by `offset`; returns the
// tick where it ends (offset included).
std::uint32_t readTrack(std::string_view bytes, std::uint32_t offset, MidiSong& song, std::vector<TempoChange>& tempos,
                        bool keepEvents) {
  TrackReader r(bytes);
  std::uint64_t tick = offset;
  std::uint8_t running = 0;
  while (!r.done()) {
    std::uint32_t delta;
    if (!r.vlq(delta)) break;
    tick += delta;
    if (tick > 0x7FFFFFFF || r.done()) break;
    const auto t = static_cast<std::uint32_t>(tick);
    std::uint8_t status = r.peek();
    // A stray byte where an event begins: when a status byte follows at once,
    // the event after it shares its time; otherwise a delta time follows, as
    // after any event.
    bool stray = false;
    while (isStray(status) || (status > 0xF0 && status < 0xF7)) {
      r.byte(status);
      std::uint8_t skip;
      for (int i = commonDataBytes(status); i > 0 && !r.done() && !(r.peek() & 0x80); --i) r.byte(skip);
      stray = true;
      if (r.done()) break;
      status = r.peek();
    }
    if (r.done()) break;
    if (stray && !(status & 0x80)) continue;
    if (status & 0x80) {
      r.byte(status);
    } else if (running) {
      status = running;  // running status: the data bytes follow at once
    } else {
      break;
    }

    if (status < 0xF0) {
      running = status;
      const int count = (status & 0xE0) == 0xC0 ? 1 : 2;  // program and channel pressure have one
      std::uint8_t d[2] = {0, 0};
      bool ok = true;
      for (int i = 0; i < count && ok; ++i) {
        // Real-time bytes may even fall between the data bytes of a message.
        while ((ok = r.byte(d[i])) && isStray(d[i])) {
        }
        ok = ok && !(d[i] & 0x80);
      }
      if (!ok) break;
      if (keepEvents) song.events.push_back(MidiEvent{t, 0, status, d[0], d[1], 0});
    } else if (status == 0xFF) {
      std::uint8_t type;
      std::uint32_t len;
      std::string_view data;
      if (!r.byte(type) || !r.vlq(len) || !r.take(len, data)) break;
      if (type == 0x2F) return t;  // end of track
      if (type == 0x51 && len >= 3) {
        const std::uint32_t us = be(data, 0, 3);
        if (us > 0) tempos.push_back({t, us});
      }
    } else {  // F0 or F7: a system-exclusive packet; running status goes on after it
      std::uint32_t len;
      std::string_view data;
      if (!r.vlq(len) || !r.take(len, data)) break;
      // Only a complete message in one packet goes to the synthesizer.
      if (keepEvents && status == 0xF0 && !data.empty() && static_cast<unsigned char>(data.back()) == 0xF7) {
        song.events.push_back(MidiEvent{t, 0, 0xF0, 0, 0, static_cast<std::uint32_t>(song.sysex.size())});
        song.sysex.emplace_back(data.substr(0, data.size() - 1));
      }
    }
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(tick, 0x7FFFFFFF));
}

}  // namespace

std::optional<MidiSong> MidiSong::parse(std::string_view b, std::string* why, Keep keep) {
  auto fail = [&](const char* what) -> std::optional<MidiSong> {
    if (why) *why = what;
    return std::nullopt;
  };
  // A RIFF MIDI file (.rmi) holds a standard one in its "data" chunk.
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "RMID") {
    std::size_t p = 12;
    // Chunks are padded to even lengths; the sum is taken in 64 bits, where a
    // length near 4 GB cannot wrap round to a step of nothing.
    while (p + 8 <= b.size() && b.substr(p, 4) != "data")
      p += 8 + ((std::uint64_t{le32(b, p + 4)} + 1) & ~std::uint64_t{1});
    if (p + 8 > b.size()) return fail("RIFF file without a data chunk");
    b = b.substr(p + 8);
  }
  if (b.size() < 14 || b.substr(0, 4) != "MThd") return fail("not a standard MIDI file");
  const std::uint32_t headerLength = be(b, 4, 4);
  const std::uint32_t format = be(b, 8, 2);
  const std::uint32_t division = be(b, 12, 2);
  if (headerLength < 6) return fail("short header");
  if (format > 2) return fail("unknown format");
  if (division == 0) return fail("division 0");

  MidiSong song;
  const bool keepEvents = keep == Keep::Events;
  // An event takes at least three bytes of a track, mostly (delta time and
  // two data bytes): room for them all at once spares a large piece the
  // copies and page faults of a list that grows step by step.
  if (keepEvents) song.events.reserve(std::min<std::size_t>(b.size() / 3, std::size_t{1} << 20));
  std::vector<TempoChange> tempos;
  int tracks = 0;
  std::size_t p = 8 + static_cast<std::size_t>(headerLength);
  while (p + 8 <= b.size()) {
    const std::string_view id = b.substr(p, 4);
    const std::size_t length = std::min<std::size_t>(be(b, p + 4, 4), b.size() - p - 8);
    if (id == "MTrk") {
      // Format 2 holds patterns that play one after another, each from the
      // standard tempo until it sets its own; the other formats play their
      // tracks together.
      const std::uint32_t offset = format == 2 ? song.totalTicks : 0;
      if (format == 2 && tracks > 0) tempos.push_back({offset, 500000});
      song.totalTicks = std::max(song.totalTicks, readTrack(b.substr(p + 8, length), offset, song, tempos, keepEvents));
      ++tracks;
    }
    p += 8 + length;
  }
  if (tracks == 0) return fail("no track");

  // Equal times keep the order of the tracks, then of the file. One track
  // (format 0, and every pattern file) is in order already: the sort and its
  // piece-sized scratch buffer are spared.
  auto earlier = [](const MidiEvent& x, const MidiEvent& y) { return x.tick < y.tick; };
  if (!std::is_sorted(song.events.begin(), song.events.end(), earlier))
    std::stable_sort(song.events.begin(), song.events.end(), earlier);
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& x, const TempoChange& y) { return x.tick < y.tick; });

  if (division & 0x8000) {
    // Time code: frames per second and ticks per frame; tempo does not apply.
    const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
    const double rate = (fps == 29 ? 29.97 : fps) * static_cast<double>(division & 0xFF);
    if (rate <= 0) return fail("bad time-code division");
    song.tempo_.push_back({0, 0, 1000.0 / rate});
  } else {
    auto msPerTick = [&](std::uint32_t us) { return us / 1000.0 / division; };
    song.tempo_.push_back({0, 0, msPerTick(500000)});  // 120 beats a minute until told otherwise
    for (const TempoChange& c : tempos) {
      Tempo& last = song.tempo_.back();
      if (c.tick == last.tick) {
        last.msPerTick = msPerTick(c.usPerQuarter);
      } else {
        song.tempo_.push_back({c.tick, last.ms + (c.tick - last.tick) * last.msPerTick, msPerTick(c.usPerQuarter)});
      }
    }
  }
  for (MidiEvent& e : song.events) e.ms = song.msAt(e.tick);
  song.lengthMs = song.msAt(song.totalTicks);
  return song;
}

double MidiSong::msAt(std::uint32_t tick) const {
  auto it = std::upper_bound(tempo_.begin(), tempo_.end(), tick,
                             [](std::uint32_t t, const Tempo& seg) { return t < seg.tick; });
  const Tempo& seg = *(it - 1);
  return seg.ms + (tick - seg.tick) * seg.msPerTick;
}

bool isResetMessage(const std::string& m) {
  auto at = [&](std::size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : 0xFFu; };
  const bool gmOn = at(0) == 0x7E && at(2) == 0x09 && (at(3) == 0x01 || at(3) == 0x03);
  const bool gsReset = at(0) == 0x41 && at(2) == 0x42 && at(3) == 0x12 && (at(4) == 0x40 || at(4) == 0x00) &&
                       at(5) == 0x00 && at(6) == 0x7F;
  const bool xgOn = at(0) == 0x43 && (at(1) & 0xF0) == 0x10 && at(2) == 0x4C && at(3) == 0x00 && at(4) == 0x00 &&
                    at(5) == 0x7E && at(6) == 0x00;
  return gmOn || gsReset || xgOn;
}

}  // namespace tova::audio
