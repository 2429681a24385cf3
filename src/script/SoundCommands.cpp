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

void Engine::Cmd_m(Text& line, int16& tuzu, int16&) {
  tuzu = 1;
  if (st.ReplayMode == 1) return;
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
    return;
  }
  st.LoopEndPos = 0;  // a piece played once ends any loop
  ReadDate(argText(line, 3), a);
  const int16 n = toInt16(a(1));
  const int32 start = tenthsToMs(a(2));
  clsMIDI& midi = MidiPlayer();
  if (n == 0) {
    midi.StopM();
    return;
  }
  NoteMissingFile(st.MidiFiles(n));
  midi.FileName(st.MidiFiles(n));
  midi.Position(numberText(start));
  midi.Play();
  st.SingleMidiNo = n;
}

void Engine::Cmd_v(Text& line, int16& tuzu, int16&) {
  tuzu = 1;
  if (st.ReplayMode == 1) return;
  if (letterAt(line, 3) == u'r') {
    const int16 n = toInt16(argText(line, 4));
    StopWaves();
    PlayWave(st.WaveFiles(n), snd::Async | snd::Loop);
    st.WaveNo = n;
    return;
  }
  st.WaveNo = 0;
  const int16 n = toInt16(argText(line, 3));
  StopWaves();
  if (n == 0) return;
  PlayWave(st.WaveFiles(n), snd::Async | snd::NoStop);
}

}  // namespace tova
