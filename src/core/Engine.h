#pragma once
// The reader's engine: the state record, the surfaces, the menus and the timers
// of the main window, and the procedures over them. The procedures are
// members grouped below by the file that defines them; each heading names
// that file, so a declaration leads straight to its code.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Errors.h"
#include "core/Menus.h"
#include "core/Settings.h"
#include "core/TextOut.h"
#include "core/Timers.h"
#include "display/c_SetDisp.h"
#include "seam/Services.h"
#include "sound/clsMIDI.h"

namespace tova {

class EarlyLoad;
struct PreparedBookmark;

// What the interpreter does after a command line: every command's handler
// answers with it, and the interpreter turns it into its flag `tuzu`.
enum class After {
  Next,  // go on with the next line at once (tuzu = 1): nearly every command
  Stop,  // the step ends after this line and the reader must act (tuzu = 0):
         // the choice list, the return to the title, the bookmark screen, the end
};

// What reaches the dispatch. Close (the close box, a signal) and Quit (the
// quit item) are input too, but a long step looks for them between its lines
// and in its waits (see LookAtWindow).
enum class EventKind { Input, Timer, Close, Quit };

class Engine {
 public:
  explicit Engine(Platform& platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- what the engine owns -------------------------------------------------
  Platform& pf;     // the machine, through the seam (seam/Services.h)
  EngineState st;   // the one state record (core/EngineState.h)
  MenuModel menus;  // the menu bar and the popup, mirrored by the window (core/Menus.h)
  // The 100 ms timer (fast-forward, music loop, Shift+Esc, auto mode) and the
  // one-shot 10 ms start of the scenario (core/Timers.h).
  TimerModel Timer1{100, true};
  TimerModel Timer2{10, true};
  // The one MIDI player: made at the window start, released at the end (and
  // by the end command; MidiPlayer() makes it again when music is wanted).
  std::unique_ptr<clsMIDI> Midi;
  // The display-mode object, made at the first mode switch (DispObject()).
  std::unique_ptr<c_SetDisp> Disp;
  // The main window's hidden text field: the stopwatch readout of ":wd".
  Text Text1;
  // The player's preferences kept between runs (in memory only unless the
  // program gives it a file).
  Settings settings;

  // Surfaces of the main window.
  std::unique_ptr<Surface> Picture1;       // the screen the reader sees
  std::unique_ptr<Surface> Picture_pool;   // background buffer, no text
  std::unique_ptr<Surface> Picture_pool2;  // text layer: background plus the page's text
  std::unique_ptr<Surface> Picture5;       // the bookmark screen
  std::unique_ptr<Surface> Picture_DIB;    // work surface for pixel effects
  std::unique_ptr<Surface> Pattern2_pic;   // ragged-edge mask of the wipes (Draw_8, Draw_9)
  std::unique_ptr<Surface> Pattern2_pic2;  // the other edge's mask (Draw_10, Draw_11)
  // Picture slots 1..10 of the picture commands; slot 11 holds the
  // background of the current page's start (the bookmark's page image).
  Surface& imag(long i) { return *imag_(i); }
  // The dither patterns 1..9 of the dissolves, from 87.5 % white down to
  // 8.3 %; 6 is also the band over a choice, 9 is not used.
  Surface& Pattern1_pic(long i) { return *pattern1_(i); }

  // --- the engine object and the event dispatch (core/Engine.cpp) ------------
  // The read-back control strip, made when read-back first needs it.
  const PicturePtr& Image1();
  std::vector<Surface*> childSurfaces();  // the surfaces placed in the window
  // Every handler runs through here. While one runs (a step, a wait, a
  // transition), the player's input is queued and delivered in order when it
  // returns; timer ticks that fall inside are dropped.
  void dispatch(EventKind kind, std::function<void()> handler);
  bool busy() const { return busy_; }
  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }
  // Called once when the program has ended (the window quits its loop).
  std::function<void(int)> onProgramEnd;
  // A click on a menu item, dispatched as the kind of event it is.
  void MenuClick(MenuItem& item);
  // A menu item the reader cannot do now says why in the window's status
  // line, instead of doing nothing.
  void Refuse(const Text& why) { pf.window.showStatus(why); }
  // Why `what` cannot be done while a replay is prepared: the bookmark
  // screen is open, or the player reads back.
  Text ReplayRefusal(const Text& what) const {
    if (Picture5->visible()) return u"しおりの画面を閉じるまで" + what;
    return u"読み返しの間は" + what + u"（右クリックで今の頁へ）";
  }
  // A close asked for from outside the window (SIGTERM, SIGHUP, SIGINT): the
  // same as the close box, and nothing on the way out waits for the player.
  void SignalClose();

  // --- waits and the look at the window (core/Watch.cpp) ----------------------
  // Every wait of the engine goes through WaitUntil/WaitFor. Before each sleep
  // and whenever the clock comes back early, the engine looks at the window
  // (LookAtWindow), so Shift+Esc, the close box and the quit item work in any
  // wait, however long. The clock returns early when `interrupted` says so.
  void WaitUntil(std::uint32_t deadline);
  void WaitFor(std::uint32_t ms);
  // Shift+Esc held: end now. A close pending: end now. The quit item pending:
  // ask now. Called by the waits and between the lines of a step.
  void LookAtWindow();
  // Something the player waits for has happened: a letter was drawn, or a wait
  // began. Resets the count of lines that ran without either.
  void NoteProgress() { linesWithoutProgress_ = 0; }
  // Called by the step after each line (`line`, the one just executed): lets
  // the window handle its events now and then, looks at it, and stops a
  // scenario that runs in a circle.
  void AfterLine(int32 line);
  // Lines a step may run without drawing, waiting or stopping before it counts
  // as a scenario loop (error 18 at the line where it is caught).
  long loopLineLimit = 2'000'000;

  // --- start, return to the title, closing (core/Lifecycle.cpp) --------------
  // The window's load: the MIDI player and volumes, the text face, the
  // window's size and place, the surfaces' scales, full screen at once on a
  // 640-pixel desktop; Timer2 then starts the scenario.
  void Form_Load();
  // The text face of the story ("ＭＳ 明朝" or its stand-in) and the check
  // that one is installed.
  void DefaultFontCheck();
  void Timer2_Timer();
  // The scenario start ("auto start"): load the scenario, page 1, the first step.
  void Au_st2();
  void BackTitle_Click();  // "タイトルに戻る"
  // The return itself, once agreed: read marks saved, the reset, and the
  // start timer enters the scenario at the title's label 492.
  void ReturnToTitle();
  void Exit1_Click();      // the quit item, after its question
  void Version_Click();    // the about box
  void Form_QueryUnload();
  void Form_Unload();
  // The window's close box, or any other close from outside.
  void Form_Close();
  // The one way to end the program with its closing handlers (read marks
  // saved, music released, desktop restored); never returns.
  [[noreturn]] void EndProgram(int exitCode = 0);
  // End at once without the closing handlers (nothing saved, nothing restored).
  [[noreturn]] void AbortProgram(int exitCode);

  // --- the player's choices kept between runs (core/Remembered.cpp) ----------
  void SaveSettings();  // says on standard error when the file cannot be written
  void RememberSetting(const char* key, std::string value);
  // The 設定 menu's marks as the settings file has them, at the window's start.
  void ApplyRememberedSettings();

  // --- reset (core/Reset.cpp) ------------------------------------------------
  // The reset of the whole state before a return to the title or a load
  // ("shokika", initialisation).
  void Syokika();
  // Forgets what was pending for the page being left: a page end, a clear or
  // a restore asked for, choices waiting, a replay or redraw under way, the
  // rest of an interrupted line. The reset and the bookmark load both begin
  // the next page from nothing.
  void ForgetPendingPage();
  // The engine as a new window has it, before its start: state, surfaces,
  // menus, timers, players and the closing flags, so that one engine can
  // serve story after story in one process (the fuzz harness), even after
  // the program ended. The platform is the caller's to put back.
  void Renew();

  // --- scenario loader (core/Loader.cpp) --------------------------------------
  // Reads the scenario at ps (full path in; its folder, ending with "\", out):
  // the header's file lists, the body into ScriptLines, the labels, and the
  // chapters: ii chapters, their start lines Kstart(1..ii) and names Kname.
  void MainLoad(Text& ps, Bounded<int32, 30>& Kstart, Bounded<Text, 30>& Kname, int32& ii);
  // Lines of the scenario before its body, and lines of the body (set by the
  // loader).
  int32 HeaderLines = 0;
  int32 BodyLines = 0;
  // The scenario and its header's pictures read ahead while the window was
  // made (core/EarlyLoad.cpp), taken by the first load; none in tests.
  EarlyLoad* earlyLoad = nullptr;

  // --- run-time error report (core/ErrorReport.cpp) ------------------------------
  // The report of the step, the interpreter and the renderer; ends the program.
  [[noreturn]] void RuntimeErrorReport(const RuntimeError& e);
  // The report of an error no procedure of the story handled (the loader at
  // the scenario start, for one): the same box with what went wrong; the
  // program then ends at once, without the closing handlers.
  [[noreturn]] void PlainErrorReport(const RuntimeError& e);
  // A failure the player must know of that does not end the program (a file
  // that could not be saved): a box saying what, which file and why.
  void FileFailureBox(const std::u16string& what, const std::string& file, const RuntimeError& e);
  // For authors: the scenario file's absolute path and the file line of body
  // line k, "/home/me/story/tova_data/tovalune.dat:123", the place editors
  // jump to from any folder.
  std::string ScenarioPlace(int32 k) const;
  // The same for a line of the file, header counted.
  std::string FilePlace(long fileLine) const;
  // A music or sound file the story names that is not there: one line on
  // standard error with the place and the nearest existing name.
  void NoteMissingFile(const Text& enginePath);
  // Any other slip the reader goes past: one standard-error line with the
  // place; `restarts` when the story starts again at its first line for it
  // (a jump to a label that is not there).
  void AuthorWarning(const std::string& message, bool restarts = false);
  // Tools take the warnings here in place of standard error (the line is
  // st.LineNo); with it set, error reports are not printed either: the tool
  // reads LastErrorLine and reports each cause once.
  std::function<void(const std::string& message, bool restarts)> onAuthorWarning;
  // The standard-error line of the last error report and the file line it
  // names (tools read them).
  std::string LastErrorLine;
  long LastErrorFileLine = 0;

  // --- the step (script/Step.cpp) ----------------------------------------------
  // One step: runs scenario lines until the reader must act, shows the page.
  void Main_1();
  // The error of a story that runs past its last line, at that line.
  RuntimeError RanPastEnd() const;
  // Told of every line the step is about to run (LineNo, LineBuffer set):
  // the story explorer watches the story here.
  std::function<void()> onLineStart;
  // The three phrases of the step: show the page (the text layer onto the
  // screen), put the pens home, restore the bare background.
  void ShowPage();
  void PensHome();
  void RestoreBackground();
  // Fonts, colours and shadow of both text surfaces from page p's start.
  void ApplyPageStyle(int32 p);
  // Ends a running fast-forward and sets the speeds back from the menu marks.
  void EndFastForward();
  // Appends the line LineNo, as it now reads, to the branch log.
  void appendBranchLog();
  // Run-time error 9, in words, when the branch log is full (100 branches
  // in one reading).
  void NeedBranchRoom() const;

  // --- the reading speeds and the 100 ms timer (script/Speeds.cpp) -------------
  void NomalSpeed_Click();  // 通常 (the spelling is inherited)
  void HighSpeed_Click();   // 高速
  void NoWait_Click();      // ノーウェイト
  // The speed kept in the settings, at the start and after every reset.
  void ApplyRememberedSpeed();
  // The 100 ms tick: Shift+Esc, the fast-forward's next step, the music
  // loop, the auto mode.
  void Timer1_Timer();
  // True while the tick has nothing to do until something happens (an
  // input, a menu, any handler): no key it looks for held, no fast-forward,
  // auto mode, music loop, notice or author's watch running.
  bool Timer1Quiet();

  // --- the line interpreter (script/WriteMain.cpp) ---------------------------------
  // Interprets columns ii..lm of a line. A command line goes to its handler
  // through the command table (script/CommandTable.cpp); a text line is drawn
  // letter by letter. Outcome flags, set to 1 or left alone: goch = 1 the text
  // flows on into the next line; tuzu = 1 go on with the next line at once;
  // neither: the reader must act.
  void WriteMain(Text& LineOfText, int32 lm, int16& tuzu, int32 ii, int16& goch);

  // --- command handlers, one family to a file ------------------------------------
  // Each gets the whole command line (operands start at the fixed column of
  // its form) and answers what follows it. The interpreter has set
  // CommandTaken already; a handler checks ReplayMode itself where it is
  // skipped during a replay. The letters: script/CommandTable.cpp.
  // script/PenCommands.cpp
  After Cmd_PageBreak(const Text& line);  // ":@"
  After Cmd_x(const Text& line);          // pen x, centring
  After Cmd_y(const Text& line);          // pen y
  // script/SystemCommands.cpp
  After Cmd_d(const Text& line);  // engine commands ":d…"
  After Cmd_k(const Text& line);  // chapter marker
  // The brush-face check of ":dj": which face stands in for "ＤＦ行書体". The
  // inherited name says "error check"; what it does is find a face.
  void Errcheck();
  // picture/PictureCommands.cpp
  After Cmd_p(const Text& line);   // pictures
  After Cmd_b(const Text& line);   // background colour
  After Cmd_dg(const Text& line);  // ":dg", the text offset calibration (reached through Cmd_d)
  // script/StyleCommands.cpp
  After Cmd_s(const Text& line);  // text styles and shadow
  After Cmd_c(const Text& line);  // text colour
  // script/EffectCommands.cpp
  After Cmd_o(const Text& line);     // screen text effects
  void Scatter(const Text& line);    // ":om"
  void Slide(const Text& line);      // ":os"
  void ColourFade(const Text& line); // ":og"
  void Shake(const Text& line);      // ":ot"
  void Freeze(const Text& line);     // ":oc"
  // script/TimingCommands.cpp
  After Cmd_f(const Text& line);  // font size
  After Cmd_j(const Text& line);  // font face
  After Cmd_w(const Text& line);  // waits, stopwatches
  After Cmd_t(const Text& line);  // letter delay
  After Cmd_r(const Text& line);  // remark, and the comment lines ": ", ":　"
  // script/SoundCommands.cpp
  After Cmd_m(const Text& line);  // MIDI music
  After Cmd_v(const Text& line);  // wave sounds
  // script/JumpCommands.cpp
  After Cmd_g(const Text& line);  // jumps, labels
  After Cmd_h(const Text& line);  // key jumps; ":hf" goes to Cmd_hf
  After Cmd_a(const Text& line);  // flags
  After Cmd_e(const Text& line);  // the scenario's end
  // text/Choices.cpp
  After Cmd_hf(const Text& line);  // the choice list

  // --- transitions (picture/Transitions.cpp) ---------------------------------------
  // Bring the new background in Picture_pool onto Picture1, which keeps drawing
  // meanwhile. Each holds its steps for fixed minimum times; a failing
  // statement is skipped, so a transition never ends the program.
  void Draw_0();
  void Draw_1();
  void Draw_2();
  void Draw_3();
  void Draw_4();
  void Draw_5();
  void Draw_6();
  void Draw_7();
  void Draw_8();
  void Draw_9();
  void Draw_10();
  void Draw_11();

  // --- glyph renderer (text/LetterWrite.cpp) ---------------------------------------
  // Draws a run of text at the pens with the optional drop shadow. Modes:
  // 0 screen and text layer; 1 the same, then the row ends; 2 screen only with
  // shadow; 3 screen only with shadow, then the row ends on both surfaces.
  void Letter_write(const Text& Letter, float Letter_ch);
  // Told of every run the renderer draws, and of every row end as "\n" with
  // mode -1 (tests and tools watch the text).
  std::function<void(const Text& letter, int mode)> onLetter;
  // A line break on both text surfaces, pens back to TextLeft.
  void EndRow();

  // --- page snapshot (text/PageMemory.cpp) and read-back (text/PageBack.cpp) ------
  // At a page change: the new page's start (Pages) and what a bookmark of it needs.
  void Page_memory();
  // Replays a page from its start: read-back of an earlier page, or the
  // redraw of the current one up to where the reader stands (ReplayToCurrent).
  void Page_back();
  // The replay's lines from LineNo + 1 to the page's stop (or, for a redraw,
  // to the reader's line); false when a picture change stopped it for its
  // own redraw.
  bool replayLines(bool redraw);

  // --- the history of lines (text/History.cpp) ---------------------------------------
  void History_Click();
  // What the history shows: every row shown since the start, oldest first,
  // an empty line between pages; the row the reader stopped inside of last.
  std::vector<Text> HistoryLines() const;
  // A bookmark load's earlier pages, replayed into the history only.
  void HistoryOfEarlierPages();

  // --- choices (text/Choices.cpp) -------------------------------------------------
  // The mouse over the screen: the band under it follows it over the choices.
  void Picture1_MouseMove(int button, int shift, float x, float y);
  // The same band moved by the arrow keys or the pad: to the next or the
  // previous choice (by), round from the last to the first; the first move
  // lands on the first choice. Enter (or the pad's A) then picks it.
  void MoveChoiceHighlight(int by);
  void placeChoicePens(int16 i);
  void drawChoiceBand(int16 i);

  // --- input on the text screen (text/Input.cpp) -------------------------------------
  // Input on the surfaces: button 1 left, 2 right; shift bit 1 Shift; x, y in
  // the surface's scale.
  void Picture1_MouseDown(int button, int shift, float x, float y);
  void Picture1_KeyDown(int keyCode, int shift);
  // The mouse wheel over the screen: steps > 0 away from the reader (up).
  void Picture1_Wheel(int steps);
  void ReadBack_Click();  // the popup's read-back item
  // The menu item "文字を消す": hides the text (and shows it again). The
  // inherited name says "delete the font"; nothing is deleted.
  void DeleteFont_Click();
  void DeleteFont_main();
  void ShowTextAgain();

  // --- the gamepad (text/PadInput.cpp) ------------------------------------------------
  // A pad button pressed: it does what the key (or the click, or the menu
  // item) of the same action does, on the screen that shows.
  void Pad_ButtonDown(PadButton button);
  // Held now, on the keyboard or as its pad button (Enter: A, Ctrl: the right
  // trigger), for the waits and the skips that look at held keys.
  bool keyHeld(int virtualKey);
  // The pad's Start: the menu bar's first menu opens (in full screen the bar
  // shows first, as at the top edge).
  void OpenMenuBarForPad();
  // The pad's mapping, as 設定 → ゲームパッド shows it.
  void Gamepad_Click();

  // --- the auto mode (text/AutoRead.cpp) -------------------------------------------------
  // Reads on by itself after each stop, after a pause that grows with the
  // letters just shown; never past a choice.
  void AutoRead_Click();
  void SetAutoRead(bool on);
  bool autoRead() const { return autoRead_; }
  // The pause before the next step, in ms.
  std::uint32_t AutoReadPause() const;
  // The menu 自動で読む間 (its items AutoPauseShort, …Normal, …Long): the
  // pause kept in the settings, and the mark that follows it.
  void AutoPause_Click(const char* item);
  void MarkAutoPause();
  // Timer1's look at the auto mode: reads on once the pause has passed.
  void AutoReadCheck();

  // --- the player's signs over the screen (text/Signs.cpp) -------------------------
  // Drawn by the window's overlay, never on a surface. The mode label (on by
  // default) and the waiting sign (off by default, the original's look) are
  // settings with their items in 設定.
  void ModeLabel_Click();
  void WaitMark_Click();
  void MarkSigns();
  bool ModeLabelWanted() const;
  bool WaitMarkWanted() const;
  // A short word to the player in the window's corner for kNoticeMs.
  void Notice(const std::u16string& text);
  static constexpr std::uint32_t kNoticeMs = 2500;
  // The overlay as the state now has it, told to the window when it changed.
  void UpdateOverlay();
  // Timer1's look: the notice's time, and the states that hide the sign.
  void OverlayCheck();
  // The waiting sign after the last letter drawn, or none.
  void ShowWaitMark(bool shown);
  const Overlay& overlay() const { return overlay_; }

  // --- the text hook (text/TextHook.cpp) -----------------------------------------------------
  // Told of every text line as it is shown (not of read-back and redraws) and
  // of the text of each step (a sentence) when the step stops.
  TextOut* textOut = nullptr;

  // --- read marks and the fast-forward (persist/ReadMarks.cpp) ----------------------
  void Load_Readcheck();  // reads Rech.dat into ReadMarks
  void Save_Readcheck();  // writes ReadMarks to Rech.dat
  // The fast-forward over read lines: the menu item and the step it starts.
  void SkipRead_Click();
  void SkipRead_Main();
  // The save at a page end, at most once every kMarksSaveEveryMs (and only
  // when marks changed), so a crash loses at most the last seconds of reading.
  void SaveMarksAtPageEnd();
  static constexpr std::uint32_t kMarksSaveEveryMs = 5000;
  // The box that says the read marks could not be saved, with the file and why.
  void TellMarksNotSaved(const RuntimeError& e);
  // The author's chooser moves the reader to another story's folder: the marks
  // read so far are saved into the folder left behind, and the new folder's
  // own marks (none without a Rech.dat there) take their place.
  void LeaveMarksFolder();
  void ReadMarksOfNewFolder();

  // --- the Ctrl skip (persist/CtrlSkip.cpp) -----------------------------------------
  // While Ctrl is held, read text goes by as the fast-forward skips it,
  // without its 100 ms pace; the screen is shown at most once per display frame.
  void CtrlSkip();
  bool ctrlSkipping() const { return ctrlSkip_; }
  // 設定 → 未読も飛ばす: the Ctrl skip passes over unread lines too (the
  // fast-forward never does).
  void SkipUnread_Click();
  bool SkipUnreadWanted() const;
  // The skip ends before this line: an unread line, unless the Ctrl skip
  // passes over those too.
  bool CtrlSkipStopsAt(int32 line) const;

  // --- bookmark files (persist/Bookmarks.cpp) -------------------------------------
  // The bookmark files of a slot: ps is the ".dat" path, the page image is
  // beside it with ".bmp".
  void Save_data(const Text& ps);
  void Load_data(const Text& ps);
  // Saves slot n whole: its page image and its state file are replaced
  // together (writeFilesTogether), so a failed or killed save leaves the old
  // pair and a finished one the new pair, never one of each.
  void SaveSlotFiles(int32 n);
  // The state file's bytes for the current page (the system clock's stamp).
  std::string BookmarkBytes();
  // Reads a slot's files whole (state, page image, the pictures it names)
  // without changing anything; on a damaged or missing file the player is
  // told (naming the slot) and nothing is returned.
  std::unique_ptr<PreparedBookmark> prepareBookmark(const Text& ps, int32 slot);
  // The load proper, from a prepared bookmark: ends in the step.
  void applyBookmark(const PreparedBookmark& b);

  // --- quick save and quick load (persist/QuickSave.cpp) ------------------------------
  // F5 and F9 (and their 設定 items): the slot kQuickSlot, files "qsave.dat"
  // and "qsave.bmp". Why neither can be used now, or empty.
  void QuickSave_Click();
  void QuickLoad_Click();
  std::u16string QuickRefusal() const;
  static constexpr int32 kQuickSlot = 11;

  // --- the bookmark screen (persist/BookmarkScreen.cpp) -------------------------------
  // The menu items "しおりをはさむ" and "しおりから読む": the screen in mode
  // 1 (save) or 2 (load), drawn with the slots from SlotBase + 1.
  void save_Click();
  void load_Click();
  void openBookmarkScreen(int16 mode);
  void Savefile_open();
  void Picture5_MouseMove(int button, int shift, float x, float y);
  void Picture5_MouseDown(int button, int shift, float x, float y);
  void Picture5_KeyDown(int keyCode, int shift);
  // Esc, the pad's B and the title menu's return: the screen closes; opened from the
  // title, the title comes back with its choices.
  void leaveBookmarkScreen();

  // --- the bookmark screen's previews (persist/BookmarkPreview.cpp) -------------------
  // The page image of `slot` (0: none) beside the list while the pointer
  // rests on its row; 設定 → しおりの縮小画像 turns them off.
  void ShowSlotPreview(int32 slot);
  void SlotPreview_Click();
  bool SlotPreviewWanted() const;

  // --- the endings record (persist/Endings.cpp) ---------------------------------------
  // Reads ch.dat into Vars(1..19) ("ending check 1").
  void Endcheck1();
  // Records ending `digit` of `group` (":dc2").
  void RecordEnding(int32 group, int32 digit);
  // The endings line of ":dw".
  void EndingsLine();
  // The record's groups; a ch.dat the reader can neither read nor replace (a
  // link, a folder, a FIFO, a file it may not read) counts as no endings.
  std::array<int32, 3> ReadEndingsRecord(const Text& path);
  // Said once a run: the endings cannot be kept (the file and why); the
  // story reads on.
  void TellEndingsNotKept(const RuntimeError& e);
  bool endingsFailureShown_ = false;

  // --- music and sounds (sound/Music.cpp) ---------------------------------------
  // The MIDI player, made again if the end command released it.
  clsMIDI& MidiPlayer();
  void ReleaseMidi();
  // The reset's first step: the piece stops (the player stays), sounds stop.
  void StopMusicAndWaves();
  // Plays a wave file named as the scenario names files (stops on an empty name).
  void PlayWave(const Text& file, unsigned flags);
  void StopWaves();
  // The MIDI position in ms while a piece plays, else -1 (the page snapshot).
  int32 MidiPositionIfPlaying();
  // The 100 ms timer's check of a looping piece: back to its loop start.
  void MusicLoopCheck();

  // --- the player's volumes (sound/Volumes.cpp) ------------------------------------
  // The 設定 menu's volumes, kept in the settings file: the marks and the
  // devices follow the settings.
  void ApplyVolumes();
  void Volume_Click(bool music, int percent);
  void Mute_Click(bool music);

  // --- screen modes (display/DisplayModes.cpp) ------------------------------------------
  // The menu items of 全画面化: the normal window ("NomalGamen", inherited
  // spelling) and full screen over a virtual 640, 800 or 1024 screen.
  void NomalGamen_Click();
  void Zengamen640480_Click();
  void Zengamen800600_Click();
  void Zengamen1024768_Click();
  // The window's surfaces placed for full screen.
  void FullScreenLayout();
  // The start on a desktop 640 pixels wide: full screen at once.
  void StartOn640Desktop();
  // The start in the full-screen mode the player left the reader in.
  void RestoreScreenMode();
  // The menu 画面の大きさ: the normal window's zoom, kept in the settings;
  // the items the screen cannot hold are disabled.
  void Zoom_Click(int zoom);
  void MarkZoom();
  // Started on a handheld's screen (no larger than 1280 x 800) with a pad
  // connected and no screen mode remembered: full screen 中 is offered.
  void OfferHandheldFullScreen();
  // The screen mode the player chose in an earlier run (its menu item's
  // name), if the settings remember one.
  std::optional<std::string> rememberedScreenMode() const;
  // Mouse over the window background, in twips: in full screen the menu bar
  // comes back at the top edge.
  void Form_MouseMove(int button, int shift, float x, float y);
  // The desktop as it was, in the two halves the closing and the return to
  // the normal window run.
  void RestoreDesktopFirstHalf();
  void RestoreDesktopSecondHalf();
  c_SetDisp& DispObject();

  // --- window helpers (display/WindowHelpers.cpp) -------------------------------------
  void TitleBar_toggle();
  // Shows or hides the desktop's task bar (full screen hides it).
  void TaskBar_show(bool shown);

  // --- author mode and the scenario chooser (tools/Chooser.cpp) -----------------
  // Author mode shows the "ファイル" menu and the "check" button, which a
  // player never sees; a start without a scenario then leaves the window
  // empty for the chooser instead of ending in the error report.
  bool AuthorMode = false;
  void EnterAuthorMode();
  // Authors (--start, --set, --page): where the first start reads from in
  // place of body line 1, and flags set before it. StartAt is "gc12" or
  // ":gc12" (after label 12), a file line ("250"), or "page:250" (the start
  // of the page that holds file line 250). Used once, by the scenario start.
  std::string StartAt;
  std::vector<std::pair<long, int32>> StartFlags;
  // Puts the start and the flags in place; a start that names nothing ends
  // the program with a message on standard error.
  void ApplyAuthorStart();
  // Reload on save (tools/Reload.cpp): Timer1 looks at the scenario file
  // every kWatchTicks ticks in author mode; a changed file is checked and, if
  // it has no errors, read again from the current page's start.
  void WatchScenarioFile();
  void ReloadScenario();
  static constexpr int kWatchTicks = 10;
  int WatchTicks = 0;
  std::string WatchedStamp;
  Text WatchedPath;
  // The "ファイル" menu ("dosuru", what to do): choose a scenario file.
  void dosuru_Click();
  // The chapter prompt of the chooser: lists the chapters and waits for a
  // held digit key from 0 to the count; LineNo becomes the chosen start.
  void ChapterPrompt(const Bounded<int32, 30>& Kstart, const Bounded<Text, 30>& Kname, int32 count);

  // --- the check window (tools/CheckWindow.cpp) -----------------------------------
  // The window "チェック": shown or hidden (the window mirrors it), its
  // output surface, and its buttons "閉じる" and "1-100" .. "201-300".
  struct WindowModel {
    bool visible = false;
    std::function<void(bool)> onChange;
    void setVisible(bool v) {
      visible = v;
      if (onChange) onChange(v);
    }
  };
  WindowModel Form2;
  std::unique_ptr<Surface> Picture21;
  void Command4_Click();  // the "check" button on the main window
  void Command1_Click();  // "閉じる"
  void Command2_Click(int Index);  // prints hundred Index (0: flags 1..100, up to 7)
  // The arrows beside the page buttons: the hundred before or after the one
  // shown, round all eight.
  void CheckPageStep(int step);
  static constexpr int kCheckPages = 8;
  int CheckPageShown = 0;
  bool CheckPagePrinted = false;
  // After every step: the page shown follows the story while the window is
  // open.
  void CheckFollowsTheStory();
  // The author sets a flag in the window: "30=1"; false (nothing set) for
  // anything else.
  bool SetFlagFromCheckWindow(const std::string& assignment);
  // What a page button prints: ten rows of ten variables, an empty row, and
  // the picture names in three rows.
  std::vector<Text> CheckPageRows(int Index);

 private:
  // core/Engine.cpp
  void createSurfaces();
  void wireMenus();
  void runGuarded(const std::function<void()>& handler);
  Bounded<std::unique_ptr<Surface>, 11> imag_;
  PicturePtr image1_;
  Bounded<std::unique_ptr<Surface>, 9> pattern1_;
  bool busy_ = false;     // a handler runs: input is queued, ticks dropped
  bool ended_ = false;    // the program has ended
  bool closing_ = false;  // the closing handlers run
  int exitCode_ = 0;
  struct PendingEvent {
    EventKind kind;
    std::function<void()> handler;
  };
  std::deque<PendingEvent> pending_;  // input that arrived during a handler

  // core/Watch.cpp
  bool pendingOf(EventKind kind) const;
  void dropPending(EventKind kind);
  // True when LookAtWindow has something to do; the clock asks it while it
  // sleeps (Clock::interrupted).
  bool attentionNeeded();
  bool looking_ = false;     // LookAtWindow is asking the quit question
  bool quietClose_ = false;  // closing on a signal: no box waits for anyone
  long linesWithoutProgress_ = 0;
  long linesSinceLook_ = 0;
  std::uint32_t lastLook_ = 0;

  // script/Step.cpp
  void step();
  void finishStep();
  void stopStep();
  void prepareRedraw();
  void redrawAfterPictureChange(int16& tuzu);
  bool resolveChoice();
  bool ungated_ = false;          // the Ctrl skip runs steps without the 32 ms gate
  std::size_t lettersShown_ = 0;  // letters drawn by the current or last step

  // script/WriteMain.cpp
  void interpretLine(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch);
  void textLoop(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch);
  void letterDelay();
  void writeOrdinary(char16_t letter);

  // script/JumpCommands.cpp
  void jumpBy(int32 d);
  void jumpToLabel(int32 n);
  // A branch on something outside the text, frozen into the plain jump it took.
  void frozenJumpBy(double d);
  void frozenJumpToLabel(int32 n);

  // text/Choices.cpp: the highlight's band of dots in the row at the screen
  // pen, kept out of the choice's words.
  void layChoiceBand(const Text& number, const Text& words);

  // text/AutoRead.cpp
  bool autoRead_ = false;
  std::uint32_t autoHeldAt_ = 0;  // last tick the auto mode was held by a menu or a screen

  // text/Signs.cpp, and the pen after the last letter (text/LetterWrite.cpp)
  struct PenPlace {
    double x = 0, y = 0, size = 12;
  };
  PenPlace letterEnd_, waitMark_;
  bool waitMarkShown_ = false;
  std::u16string notice_;
  std::uint32_t noticeAt_ = 0;
  Overlay overlay_;

  // text/History.cpp: the rows kept, the row being written, the page the
  // last row belongs to (counted apart for each load: historyPageBase_)
  std::deque<Text> history_;
  Text historyRow_;
  int32 historyPage_ = 0;
  int32 historyPageBase_ = 0;
  bool historyReplay_ = false;  // a load's earlier pages are being replayed
  void historyLetters(const Text& letters);
  void historyRowEnd();

  // persist/BookmarkPreview.cpp: the slot shown and its picture
  int32 previewSlot_ = 0;
  PicturePtr previewPicture_;
  void previewInto(Overlay& o) const;

  // text/TextHook.cpp
  Text hookLine_, hookSentence_;
  void hookLetters(const Text& letters, int mode);
  void hookRowEnd();
  void hookStop();

  // persist/ReadMarks.cpp: the read marks as last written or read, and when
  // the page-end save ran.
  std::string readMarksBytes();
  std::string savedMarks_;
  std::uint32_t lastMarksSave_ = 0;
  bool marksSavedAtPageEnd_ = false;
  bool marksFailureShown_ = false;

  // persist/CtrlSkip.cpp
  bool ctrlSkip_ = false;

  // persist/BookmarkScreen.cpp
  void printSlot(int i);
  // Reprints the five rows, row `row` (1..5) in white, 0 none.
  void highlightSlotRow(int row);
  void pickSlot(int row);
  int slotRow_ = 0;  // the row the mouse, the keys or the pad moved to, 0 none
  void hideBookmarkScreen();
  void closeAndResume();
  void saveSlot(int32 n, const Text& title, MsgIcon icon);
  void loadSlot(int32 n, bool confirm);
  Text slotPath(int32 n, const char16_t* ext) const;

  // display/DisplayModes.cpp
  void ChooseFullScreen(const char* item, int32 width, int32 height);
  void CheckScreenMode(const char* item);
  void PrepareModeRedraw();
};

}  // namespace tova
