#pragma once
// A standard MIDI file read into one time-ordered list of the events a
// synthesizer needs, each with its time in milliseconds from the file's
// division and tempo changes. Formats 0 and 1 play their tracks together,
// format 2 its patterns one after another. Files as they come are read
// leniently: stray system and real-time bytes inside a track are passed over,
// running status goes on across system messages, a track cut short ends where
// its bytes end.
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
  // How much of a file parse() keeps: everything, or only its timing (tempo
  // map, totalTicks, lengthMs). Both read every byte and accept or refuse
  // the same files; the timing alone allocates next to nothing, which is
  // what a command on the window's thread can afford.
  enum class Keep { Events, TimingOnly };

  // Reads the file's bytes; nothing when they are not a standard MIDI file
  // (`why` then says what is wrong).
  static std::optional<MidiSong> parse(std::string_view bytes, std::string* why = nullptr,
                                       Keep keep = Keep::Events);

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

// Whether a system-exclusive message (its bytes between F0 and F7) is one of
// the resets General MIDI, GS and XG files send. They all restore the
// synthesizer's power-on state but keep its GS reading of bank selects: the
// sound set these pieces were written for answers to variation banks even
// after a "GM on".
bool isResetMessage(const std::string& sysex);

}  // namespace tova::audio
