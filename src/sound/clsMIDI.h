#pragma once
// The MIDI player: every piece of music goes through one object of this
// class, which drives the platform's sequencer with text commands addressed
// to the one alias "midifile". The command strings are the wire format and go
// out character for character, trailing blanks and capitals included.
#include <string>

#include "core/EngineState.h"
#include "seam/Services.h"

namespace tova {

class clsMIDI {
 public:
  // Stops and closes whatever a previous run left open under the alias.
  explicit clsMIDI(MidiDevice& device);
  // Stops and closes the piece.
  ~clsMIDI();
  clsMIDI(const clsMIDI&) = delete;
  clsMIDI& operator=(const clsMIDI&) = delete;

  // The name last given, as the caller gave it.
  const Text& FileName() const { return fileName_; }
  // Closes the open piece and opens this one, stopped at position 0, with
  // positions in milliseconds. A file that does not exist opens nothing.
  void FileName(const Text& NewFileName);

  // Plays from the current position (a stop does not rewind).
  void Play();
  void StopM();
  // The position in ms as decimal digits; empty text when nothing is open.
  Text Position();
  // Moves to a position given as decimal text in ms; the piece is stopped there.
  void Position(const Text& NewPosition);
  // The length in ms; 0 when nothing is open.
  int32 Length();
  // "PLAYING", "STOPPED", "PAUSED"...; empty text when nothing is open.
  Text Mode();
  void Pause();
  void ResumeM();
  // Plays from the start and restarts from the start each time the piece
  // stops, until the next Play or StopM. The restart is polled by PollLoop.
  void PlayLoop();
  // One round of PlayLoop's restart polling; the engine calls it from its
  // 100 ms timer so the polling never holds up the window's events.
  void PollLoop();
  bool LoopArmed() const { return loopFlag_ == -1; }

 private:
  int send(const std::string& command);
  // A status query: the reply text up to the first NUL.
  std::string query(const std::string& command, std::string buffer);

  MidiDevice& device_;
  Text fileName_;
  std::string shortPath_;
  std::string reply_;
  int32 lastResult_ = 0;  // kept for diagnosis; nothing reads it
  int16 loopFlag_ = 0;
};

}  // namespace tova
