#pragma once
// The one record of the reader's run-time state. Every procedure of the engine
// reads and writes it directly; tables have fixed bounds and index 0 is never
// used for data.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Bounded.h"
#include "seam/Surface.h"

namespace tova {

using int16 = std::int16_t;
using int32 = std::int32_t;
using Text = std::u16string;

inline constexpr long kMaxLines = 25000;
inline constexpr long kMaxLabels = 800;
inline constexpr long kMaxVars = 800;
inline constexpr long kMaxPages = 800;
inline constexpr long kMaxBranchLog = 100;
inline constexpr long kMaxChoices = 10;
// Flags 1..500 are the story's lasting state: the page-start snapshot keeps
// them and a bookmark file holds exactly 500 flag records. Flags 501..800
// live only while the story is read.
inline constexpr long kPageVars = 500;

// The start of a page as the reader keeps it for every page since the title:
// where the page begins and the text style in force there. Read-back and the
// redraw of the current page replay a page in it; a bookmark writes one page
// record of these values for every page up to its own.
struct PageStart {
  int32 startLine = 0;
  // A size never set (a page that was never reached, or a bookmark page
  // record that names none) is unset; the surfaces then take size 0.
  std::optional<float> fontSize;
  Colour foreColor = 0;
  bool strikethru = false, italic = false, bold = false, underline = false;
  // A text that only the reset ("0") and the bookmark files touch.
  Text note;
  Text fontName;
  int16 textEffect = 0;
  Colour shadowColor = 0;

  FontStyle style() const { return FontStyle{bold, italic, underline, strikethru}; }
  void setStyle(const FontStyle& s) {
    strikethru = s.strikethru;
    italic = s.italic;
    bold = s.bold;
    underline = s.underline;
  }
};

struct EngineState {
  // 1. Scenario and position
  Bounded<Text, kMaxLines> ScriptLines;
  int32 LineNo = 0;
  Text LineBuffer;
  Bounded<int32, kMaxLabels> LabelLine;
  Text ScenarioDir;   // ends with a backslash
  Text ScenarioPath;
  int16 ScenarioLoaded = 0;
  int16 Running = 0;
  Bounded<Text, 50> MidiFiles;
  Bounded<Text, 50> WaveFiles;
  Bounded<Text, 30> PictureFiles;
  Bounded<Text, 10> PictureNames;

  // 2. Step control
  int32 LastTick = 0;
  int16 StepPace = 0;
  int32 Rtime = 0;
  int16 ClearRequest = 0;
  int16 RestoreRequest = 0;
  int16 NewPageRequest = 0;
  int16 CommandTaken = 0;
  int32 ResumeColumn = 0;
  int16 ResumeLimit = 0;
  int16 PageRedrawRequest = 0;

  // 3. Reading modes
  int16 FastText = 0;
  int16 NoWait = 0;
  int16 SkipMode = 0;
  int16 TextHidden = 0;
  int16 RestrictedMode = 0;
  int16 LetterDelay = 0;
  int16 SavedLetterDelay = 0;

  // 4. Pages, replay and read-back
  int32 PageNo = 0;
  Bounded<PageStart, kMaxPages> Pages;
  int16 ReplayMode = 0;
  int16 ReplayToCurrent = 0;
  int32 ReplayPage = 0;
  // page-start snapshot
  Bounded<int32, kMaxVars> PageVars;
  int16 PageBranchLogCount = 0;
  int16 PageWaveNo = 0;
  int32 PageMidiPos = 0;
  int32 PageLoopMidiNo = 0;
  int32 PageLoopStartPos = 0;
  int32 PageLoopEndPos = 0;

  // 5. Script variables and the branch log
  Bounded<int32, kMaxVars> Vars;
  int16 BranchLogCount = 0;
  Bounded<Text, kMaxBranchLog> BranchLogText;
  Bounded<int32, kMaxBranchLog> BranchLogLine;

  // 6. Read marks
  Bounded<std::uint8_t, kMaxLines> ReadMarks;

  // 7. Choices
  int16 ChoiceCount = 0;
  Bounded<Text, kMaxChoices> ChoiceText;
  Bounded<float, kMaxChoices> ChoiceTarget;
  float ChoiceTop = 0;
  float ChoiceLineHeight = 0;
  int16 ChoiceKey = 0;
  int16 ChoiceHover = 0;
  float MouseX = 0;
  float MouseY = 0;

  // 8. Text appearance and layout
  float TextLeft = 0;
  float LetterNarrowing = 0;
  Text DefaultFontName;
  int16 TextEffect = 0;
  Colour ShadowColor = 0;
  Colour BackColor = 0;
  int16 PictureRowShift = 0;
  Bounded2<Text, 10, 2> FontTable;

  // 9. Sound
  int16 LoopMidiNo = 0;
  int32 LoopStartPos = 0;
  int32 LoopEndPos = 0;
  int16 SingleMidiNo = 0;
  int16 WaveNo = 0;

  // 10. Pictures, bookmark screen, display, timers
  int16 BackPictureNo = 0;
  int16 BookmarkScreenMode = 0;
  int16 SlotBase = 0;
  Bounded<Text, 5> SlotDateText;
  Bounded<Text, 5> SlotNameText;
  Bounded<Text, 5> SlotPageText;
  int32 DesktopWidth = 0;
  int32 DesktopHeight = 0;
  Bounded<int32, 10> TimerSlots;
};

}  // namespace tova
