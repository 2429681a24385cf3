// The standard MIDI file parser over any bytes, then the tempo map over the
// song it made.
#include "FuzzHarness.h"
#include "platform/audio/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tova::audio::MidiSong;
  std::string why;
  std::optional<MidiSong> song = MidiSong::parse(tova::fuzz::bytesOf(data, size), &why);
  if (!song) return 0;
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
