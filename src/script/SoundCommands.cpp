// Music and sound commands: ":m"/":mr" MIDI music, ":v"/":vr" wave sounds.
// None of them does anything during a replay, so paging back never restarts
// the music or a sound.
#include <cmath>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

namespace {

// Scenario positions are tenths of a second; the player counts milliseconds:
// the whole part of 100 times the value, in double precision.
int32 tenthsToMs(const Text& field) { return roundToInt32(std::floor(100.0 * toNumber(field))); }
}  // namespace

After Engine::Cmd_m(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  Args a;
  if (letterAt(line, 3) == u'r') {
    ReadDate(argText(line, 4), a);
    st.LoopMidiNo = toInt16(a(1));
    st.LoopStartPos = tenthsToMs(a(2));
    st.LoopEndPos = tenthsToMs(a(3));
    clsMIDI& midi = MidiPlayer();
    NoteMissingFile(st.MidiFiles(st.LoopMidiNo));
    midi.FileName(st.MidiFiles(st.LoopMidiNo));
    midi.Position(numberText(st.LoopStartPos));
    midi.Play();
    return After::Next;
  }
  st.LoopEndPos = 0;  // a piece played once ends any loop
  ReadDate(argText(line, 3), a);
  const int16 n = toInt16(a(1));
  const int32 start = tenthsToMs(a(2));
  clsMIDI& midi = MidiPlayer();
  if (n == 0) {
    midi.StopM();
    return After::Next;
  }
  NoteMissingFile(st.MidiFiles(n));
  midi.FileName(st.MidiFiles(n));
  midi.Position(numberText(start));
  midi.Play();
  st.SingleMidiNo = n;
  return After::Next;
}

After Engine::Cmd_v(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  if (letterAt(line, 3) == u'r') {
    const int16 n = toInt16(argText(line, 4));
    StopWaves();
    PlayWave(st.WaveFiles(n), snd::Async | snd::Loop);
    st.WaveNo = n;
    return After::Next;
  }
  st.WaveNo = 0;
  const int16 n = toInt16(argText(line, 3));
  StopWaves();
  if (n == 0) return After::Next;
  PlayWave(st.WaveFiles(n), snd::Async | snd::NoStop);
  return After::Next;
}

}  // namespace tova
