#pragma once
// The one record of the reader's run-time state. Every procedure of the engine
// reads and writes it directly. Tables are Bounded arrays with a fixed upper
// bound, indexed from 1 as the scenario counts (line 1, page 1, flag 1): index
// 0 exists but is never used for data, and an index past the bound is
// run-time error 9. Each field says what it holds and who changes it.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Bounded.h"
#include "seam/Surface.h"

namespace tova {

using int16 = std::int16_t;
using int32 = std::int32_t;
using Text = std::u16string;

inline constexpr long kMaxLines = 25000;   // body lines of a scenario
inline constexpr long kMaxLabels = 800;    // numbered labels ":gc1" .. ":gc800"
inline constexpr long kMaxVars = 800;      // flags and variables
inline constexpr long kMaxPages = 800;     // pages between two returns to the title (or ":dp")
inline constexpr long kMaxBranchLog = 100; // branches taken since the title
inline constexpr long kMaxChoices = 10;    // choices of one list
// Flags 1..500 are the story's lasting state: the page-start snapshot keeps
// them and a bookmark file holds exactly 500 flag records. Flags 501..800
// live only while the story is read.
inline constexpr long kPageVars = 500;

// The start of a page as the reader keeps it for every page since the title:
// where the page begins and the text style in force there. Read-back and the
// redraw of the current page replay a page in it; a bookmark writes one page
// record of these values for every page up to its own.
struct PageStart {
  int32 startLine = 0;  // the line after which the page begins (its replay reads on from the next)
  // A size never set (a page that was never reached, or a bookmark page
  // record that names none) is unset; the surfaces then take size 0.
  std::optional<float> fontSize;
  Colour foreColor = 0;  // text colour at the page start
  bool strikethru = false, italic = false, bold = false, underline = false;  // font styles there
  Text note;             // a text that only the reset ("0") and the bookmark files touch
  Text fontName;         // font face at the page start
  int16 textEffect = 0;  // shadow offset (TextEffect) at the page start
  Colour shadowColor = 0;  // shadow colour at the page start

  FontStyle style() const { return FontStyle{bold, italic, underline, strikethru}; }
  void setStyle(const FontStyle& s) {
    strikethru = s.strikethru;
    italic = s.italic;
    bold = s.bold;
    underline = s.underline;
  }
};

// "Who" names the files (and procedures) that change a field; the reset
// (core/Reset.cpp, Syokika) clears most of them as well, and the bookmark
// load (persist/Bookmarks.cpp) sets what a bookmark carries.
struct EngineState {
  // --- the scenario and the position in it ---
  // The body, line n at n; taken branches rewritten into plain jumps (loader, step, jumps, bookmark load)
  Bounded<Text, kMaxLines> ScriptLines;
  // The line being run; the step adds 1 before it reads the next (step, jumps, read-back, loader, chooser)
  int32 LineNo = 0;
  Text LineBuffer;                       // the line handed to the interpreter (step, read-back, the start)
  Bounded<int32, kMaxLabels> LabelLine;  // the body line of label n, 0 when there is none (loader)
  // The scenario's folder, ending with a backslash: prefix of every data file (loader)
  Text ScenarioDir;
  Text ScenarioPath;                     // full path of the scenario file (the start, the chooser)
  // 1 once a scenario is loaded; ":e" sets 0 and the step then does nothing (loader, ":e", bookmark load)
  int16 ScenarioLoaded = 0;
  // 1 once the scenario has started; ":e" sets 0 (the start, chooser, bookmark load)
  int16 Running = 0;
  Bounded<Text, 50> MidiFiles;           // the header's MIDI files, full paths (loader)
  Bounded<Text, 50> WaveFiles;           // the header's wave files, full paths (loader)
  // The header's picture files, full paths, loaded into slots 1..30 (loader)
  Bounded<Text, 30> PictureFiles;
  // The names of slots 1..10 as written; ":pc" replaces one (loader, picture commands, bookmark load)
  Bounded<Text, 10> PictureNames;

  // --- step control ---
  int32 LastTick = 0;           // the tick at the end of the last step or read-back (step, read-back)
  // The gate's multiple of 32 ms: 1 normally, 4 after a fast-forward stops, 0 lets the next step run at
  // once (step, start, bookmark load)
  int16 StepPace = 0;
  int32 Rtime = 0;              // scratch: ms since LastTick, measured at the step's gate (step)
  // 1: the next step clears the screen and puts the pens home (the start, chooser; the step clears it)
  int16 ClearRequest = 0;
  // 1: the next step restores the bare background (interpreter at a page end, read-back; the step clears
  // it)
  int16 RestoreRequest = 0;
  // 1: a page has ended; the next step takes the snapshot and counts the page (interpreter; the step
  // clears it)
  int16 NewPageRequest = 0;
  // 1 while the interpreter runs a command line, so it is never drawn (interpreter)
  int16 CommandTaken = 0;
  // The column of a stop inside a line; the next step goes on after it (interpreter; the step clears it)
  int32 ResumeColumn = 0;
  int16 ResumeLimit = 0;        // the length (lm) of that interrupted line (interpreter; the step clears it)
  // 1: a picture changed under the page's text; the step redraws the text (picture commands; the step
  // clears it)
  int16 PageRedrawRequest = 0;

  // --- reading modes ---
  // 1 at high speed, no-wait and during the fast-forward: no letter delay, no stop at a sentence (speed
  // items, fast-forward, step)
  int16 FastText = 0;
  // 1 at no-wait and during the fast-forward: no 400 ms hold at a page end, waits passed by (speed items,
  // fast-forward, step)
  int16 NoWait = 0;
  // 1 while the fast-forward over read text runs (fast-forward; the step, Timer1, the choice list and
  // ":df" end it)
  int16 SkipMode = 0;
  int16 TextHidden = 0;        // 1 while the text is hidden (文字を消す) (input on the text screen)
  // 1 in the title: no bookmarks, read-back or fast-forward, branches not rewritten (":dn" 0, ":df" 1,
  // reset 1, bookmark load 0)
  int16 RestrictedMode = 0;
  int16 LetterDelay = 0;       // ms between two letters (loader 25, ":t", bookmark load)
  int16 SavedLetterDelay = 0;  // the letter delay a bookmark keeps (the start 25, ":t", bookmark load)

  // --- pages, replay and read-back ---
  // The page being read, from 1 (step at a page change, ":@", ":dp", ":e", reset, bookmark load)
  int32 PageNo = 0;
  // The start of page p; entry PageNo + 1 marks where the reader stands (page snapshot, read-back, screen
  // modes, bookmark screen, ":dp")
  Bounded<PageStart, kMaxPages> Pages;
  // 1 while lines run again without waits: read-back or a redraw (read-back, step, bookmark screen, screen
  // modes)
  int16 ReplayMode = 0;
  // 1 while the replay is the redraw of the current page up to the reader (step, read-back)
  int16 ReplayToCurrent = 0;
  int32 ReplayPage = 0;                  // the page read-back shows (read-back, step, input, screen modes)
  // The snapshot of the current page's start, which a bookmark saves (text/PageMemory.cpp; bookmark load).
  Bounded<int32, kMaxVars> PageVars;  // flags 1..kPageVars at the page start
  int16 PageBranchLogCount = 0;       // BranchLogCount at the page start
  int16 PageWaveNo = 0;               // WaveNo at the page start
  int32 PageMidiPos = 0;              // the piece's position in ms at the page start, -1 when none played
  int32 PageLoopMidiNo = 0;           // LoopMidiNo at the page start
  int32 PageLoopStartPos = 0;         // LoopStartPos at the page start
  int32 PageLoopEndPos = 0;           // LoopEndPos at the page start

  // --- flags and the branch log ---
  // Flags and variables 1..800, 0 after a reset (":a…", the endings record 1..19, bookmark load 1..500).
  // 491 = 1: a bookmark load reads the scenario again first; 492 = 1: the next start enters the title past
  // its opening.
  Bounded<int32, kMaxVars> Vars;
  // Branches taken since the title (step, jumps, bookmark load)
  int16 BranchLogCount = 0;
  // Each taken branch's line as rewritten (step, jumps, bookmark load)
  Bounded<Text, kMaxBranchLog> BranchLogText;
  Bounded<int32, kMaxBranchLog> BranchLogLine;     // its line number (step, jumps, bookmark load)

  // --- read marks ---
  // 1 once line n was read, ever; Rech.dat (step; read marks load)
  Bounded<std::uint8_t, kMaxLines> ReadMarks;

  // --- choices ---
  int16 ChoiceCount = 0;                     // choices waiting, 0 = none (":hf"; the step's pick clears it)
  Bounded<Text, kMaxChoices> ChoiceText;     // the text of choice i (":hf")
  // Where choice i leads: >= 1 lines on, < 1 a label / 1000 (":hf")
  Bounded<float, kMaxChoices> ChoiceTarget;
  float ChoiceTop = 0;                       // y in points of the first choice's top (":hf")
  float ChoiceLineHeight = 0;                // height in points of one choice row (":hf")
  // The choice picked by a key, 0 = none (input; the step clears it)
  int16 ChoiceKey = 0;
  int16 ChoiceHover = 0;                     // the choice under the mouse, 0 = none (choices' mouse move)
  // The last mouse position: points over the screen, twips over the window (mouse moves)
  float MouseX = 0;
  float MouseY = 0;

  // --- text appearance and layout ---
  // The text's left margin in points: 25 in the 640 full screen, else 0 (screen modes)
  float TextLeft = 0;
  // Points taken off the pen after each letter: 2 in the 640 full screen (screen modes)
  float LetterNarrowing = 0;
  Text DefaultFontName;        // the story's text face, "ＭＳ 明朝" or "ＭＳ ゴシック" (DefaultFontCheck)
  int16 TextEffect = 0;        // the drop shadow's offset in points, 0 = none (":sk", page style)
  Colour ShadowColor = 0;      // the drop shadow's colour (":sc", page style)
  Colour BackColor = 0;        // the background colour of ":b" (picture commands, bookmark load)
  int16 PictureRowShift = 0;   // bottom rows a picture copy leaves out, 0..3, from ":dg" (picture commands)
  // ":dj": (1,1) the brush face asked for, (2,1) its stand-in here ("×" none) (Errcheck)
  Bounded2<Text, 10, 2> FontTable;

  // --- sound ---
  int16 LoopMidiNo = 0;    // the MIDI file ":mr" plays in a loop (":mr", bookmark load)
  int32 LoopStartPos = 0;  // its loop start in ms (":mr", bookmark load)
  int32 LoopEndPos = 0;    // its loop end in ms, 0 = no loop (":mr"; ":m" sets 0; bookmark load)
  int16 SingleMidiNo = 0;  // the MIDI file ":m" played last (":m", bookmark load)
  int16 WaveNo = 0;        // the looping wave of ":vr" now playing, 0 = none (":v", ":vr", bookmark load)

  // --- pictures, the bookmark screen, the display, stopwatches ---
  // The slot last drawn as the background, 0 = black (picture commands, bookmark load)
  int16 BackPictureNo = 0;
  int16 BookmarkScreenMode = 0;          // 1 the bookmark screen saves, 2 it loads (bookmark screen, ":dl")
  // 0 or 5: the slot before the first one shown (bookmark screen, ":dl")
  int16 SlotBase = 0;
  Bounded<Text, 5> SlotDateText;         // the date line of each shown slot (bookmark screen)
  Bounded<Text, 5> SlotNameText;         // its excerpt line (bookmark screen)
  Bounded<Text, 5> SlotPageText;         // its page line (bookmark screen)
  int32 DesktopWidth = 0;                // the desktop's size at the start, restored at the end (Form_Load)
  int32 DesktopHeight = 0;
  Bounded<int32, 10> TimerSlots;         // the stopwatches' start ticks (":wc")
};

}  // namespace tova
