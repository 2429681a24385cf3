// The standard MIDI file parser over any bytes, then the tempo map over the
// song it made. The reading of the timing alone (what opening a piece does)
// must accept the same files and find the same length.
#include "FuzzHarness.h"
#include "platform/audio/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tova::audio::MidiSong;
  std::string why;
  const std::string_view bytes = tova::fuzz::bytesOf(data, size);
  std::optional<MidiSong> song = MidiSong::parse(bytes, &why);
  const std::optional<MidiSong> timing = MidiSong::parse(bytes, nullptr, MidiSong::Keep::TimingOnly);
  if (song.has_value() != timing.has_value()) __builtin_trap();
  if (!song) return 0;
  if (timing->lengthMs != song->lengthMs || !timing->events.empty()) __builtin_trap();
  double last = 0;
  for (const auto& e : song->events) {
    if (e.status == 0xF0 && e.sysex >= song->sysex.size()) __builtin_trap();
    if (e.ms < last) __builtin_trap();  // the events come in time order
    last = e.ms;
  }
  (void)song->msAt(song->totalTicks);
  (void)song->msAt(0xFFFFFFFFu);
  return 0;
}
