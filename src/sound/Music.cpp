// The engine's side of music and sound: the MIDI player's lifetime, the loop
// of a looping piece, the music position for the page snapshot, and wave
// sounds played by the names the scenario gives.
#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"

namespace tova {

namespace {
// The loop end that means "loop when the piece has ended" (the script's 999).
constexpr int32 kLoopAtEnd = 99900;
}  // namespace

clsMIDI& Engine::MidiPlayer() {
  if (!Midi) Midi = std::make_unique<clsMIDI>(pf.midi);
  return *Midi;
}

void Engine::ReleaseMidi() { Midi.reset(); }

void Engine::StopWaves() { pf.waves.play(std::string(), 0); }

void Engine::StopMusicAndWaves() {
  // Without a player (the end command released it) nothing is open to stop.
  if (Midi) Midi->StopM();
  StopWaves();
}

void Engine::PlayWave(const Text& file, unsigned flags) {
  NoteMissingFile(file);
  pf.waves.play(resolvePath(file), flags);
}

int32 Engine::MidiPositionIfPlaying() {
  if (!Midi || Midi->Mode() != u"PLAYING") return -1;
  return static_cast<int32>(leadingNumber(Midi->Position()));
}

void Engine::MusicLoopCheck() {
  if (Midi && Midi->LoopArmed()) Midi->PollLoop();
  if (st.LoopEndPos <= 0 || !Midi) return;
  // The mode is asked on every tick, the position whenever the mode alone
  // does not decide.
  const bool stopped = Midi->Mode() == u"STOPPED";
  bool restart = st.LoopEndPos == kLoopAtEnd && stopped;
  if (!restart) {
    // A position that is not a number (nothing open) reads as 0.
    const double position = leadingNumber(Midi->Position());
    restart = st.LoopEndPos != kLoopAtEnd && position > st.LoopEndPos;
  }
  if (!restart) return;
  Midi->Position(numberText(st.LoopStartPos));
  Midi->Play();
}

}  // namespace tova
