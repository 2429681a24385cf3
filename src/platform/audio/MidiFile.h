#pragma once
// A standard MIDI file (format 0 or 1) read into one time-ordered list of the
// events a synthesizer needs, each with its time in milliseconds from the
// file's division and tempo changes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tova::audio {

struct MidiEvent {
  std::uint32_t tick = 0;
  double ms = 0;
  // 0x80..0xEF a channel message with its data bytes; 0xF0 a complete
  // system-exclusive message, its bytes (between F0 and F7) in `sysex`.
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint32_t sysex = 0;  // index into MidiSong::sysex
};

class MidiSong {
 public:
  // Reads the file's bytes; nothing when they are not a standard MIDI file of
  // format 0 or 1 (`why` then says what is wrong). A track cut short ends
  // where its bytes end.
  static std::optional<MidiSong> parse(std::string_view bytes, std::string* why = nullptr);

  std::vector<MidiEvent> events;   // by time; equal times keep track order
  std::vector<std::string> sysex;  // payloads of the 0xF0 events
  std::uint32_t totalTicks = 0;    // where the longest track ends
  double lengthMs = 0;             // the time of totalTicks

  // The time of a tick through the tempo map.
  double msAt(std::uint32_t tick) const;

 private:
  struct Tempo {
    std::uint32_t tick;
    double ms;         // time of `tick`
    double msPerTick;  // from here on
  };
  std::vector<Tempo> tempo_;
};

}  // namespace tova::audio
