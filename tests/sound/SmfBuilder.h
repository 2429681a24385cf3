#pragma once
// Small standard MIDI files for the sound tests, written event by event at
// absolute ticks.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tova::test {

class SmfTrack {
 public:
  SmfTrack& raw(std::uint32_t tick, std::string bytes) {
    events_.emplace_back(tick, std::move(bytes));
    return *this;
  }
  SmfTrack& tempo(std::uint32_t tick, std::uint32_t usPerQuarter) {
    return raw(tick, {'\xFF', '\x51', '\x03', static_cast<char>(usPerQuarter >> 16),
                      static_cast<char>(usPerQuarter >> 8), static_cast<char>(usPerQuarter)});
  }
  SmfTrack& program(std::uint32_t tick, int channel, int program) {
    return raw(tick, {static_cast<char>(0xC0 | channel), static_cast<char>(program)});
  }
  SmfTrack& note(std::uint32_t tick, int channel, int key, int velocity, std::uint32_t length) {
    raw(tick, {static_cast<char>(0x90 | channel), static_cast<char>(key), static_cast<char>(velocity)});
    return raw(tick + length, {static_cast<char>(0x80 | channel), static_cast<char>(key), '\x40'});
  }
  // A complete system-exclusive message; `body` is what lies between F0 and F7.
  SmfTrack& sysex(std::uint32_t tick, const std::string& body) {
    return raw(tick, std::string("\xF0", 1) + static_cast<char>(body.size() + 1) + body + '\xF7');
  }
  SmfTrack& end(std::uint32_t tick) {
    end_ = tick;
    return *this;
  }

  std::string bytes() const {
    auto sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string body;
    std::uint32_t now = 0;
    for (const auto& [tick, data] : sorted) {
      body += vlq(tick - now) + data;
      now = tick;
    }
    body += vlq(std::max(end_, now) - now) + std::string("\xFF\x2F\x00", 3);
    return "MTrk" + be(static_cast<std::uint32_t>(body.size()), 4) + body;
  }

  static std::string vlq(std::uint32_t v) {
    std::string out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
  }
  static std::string be(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::string>> events_;
  std::uint32_t end_ = 0;
};

inline std::string smf(int format, int division, const std::vector<SmfTrack>& tracks) {
  std::string out = "MThd" + SmfTrack::be(6, 4) + SmfTrack::be(static_cast<std::uint32_t>(format), 2) +
                    SmfTrack::be(static_cast<std::uint32_t>(tracks.size()), 2) +
                    SmfTrack::be(static_cast<std::uint32_t>(division), 2);
  for (const auto& t : tracks) out += t.bytes();
  return out;
}

// The GS reset as pieces of the time began.
inline const std::string kGsReset("\x41\x10\x42\x12\x40\x00\x7F\x00\x41", 9);

}  // namespace tova::test
