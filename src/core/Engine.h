#pragma once
// The reader's engine: the state record, the surfaces, the menus and the timers
// of the main window, and the procedures over them. Procedures are members
// grouped by subsystem, each family in its own source file.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

  Platform& pf;
  EngineState st;
  MenuModel menus;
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
  std::unique_ptr<Surface> Pattern2_pic;
  std::unique_ptr<Surface> Pattern2_pic2;
  Surface& imag(long i) { return *imag_(i); }
  Surface& Pattern1_pic(long i) { return *pattern1_(i); }
  // The read-back control strip, made when read-back first needs it.
  const PicturePtr& Image1();
  std::vector<Surface*> childSurfaces();  // the surfaces placed in the window

  // --- event dispatch -----------------------------------------------------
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

  // --- lifecycle (core/Lifecycle.cpp) --------------------------------------
  void Form_Load();
  void DefaultFontCheck();
  void Timer2_Timer();
  void Au_st2();
  void BackTitle_Click();
  void Exit1_Click();
  void Version_Click();
  void Form_QueryUnload();
  void Form_Unload();
  // The window's close box, or any other close from outside.
  void Form_Close();
  [[noreturn]] void EndProgram(int exitCode = 0);
  // End at once without the closing handlers (nothing saved, nothing restored).
  [[noreturn]] void AbortProgram(int exitCode);

  // --- reset (core/Reset.cpp) ------------------------------------------------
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
  // ps: full path in, directory (ending with "\") out.
  void MainLoad(Text& ps, Bounded<int32, 30>& Kstart, Bounded<Text, 30>& Kname, int32& ii);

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
  // For authors: the scenario file as they name it ("tova_data/tovalune.dat")
  // and the file line of body line k, "tova_data/tovalune.dat:123".
  std::string ScenarioPlace(int32 k) const;
  // A music or sound file the story names that is not there: one line on
  // standard error with the place and the nearest existing name.
  void NoteMissingFile(const Text& enginePath);
  // Any other slip the reader goes past: one standard-error line with the place.
  void AuthorWarning(const std::string& message);
  // Lines of the scenario before its body (set by the loader).
  int32 HeaderLines = 0;
  // The standard-error line of the last error report (tools read it).
  std::string LastErrorLine;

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

  // --- the line interpreter (script/) ---------------------------------------------
  // Interprets columns ii..lm of a line; see script/WriteMain.cpp.
  void WriteMain(Text& LineOfText, int32 lm, int16& tuzu, int32 ii, int16& goch);

  // Command families, one file each under script/ (picture ones under
  // picture/). Each gets the whole command line; arguments start at the
  // fixed column of its form. The dispatch has set CommandTaken already; a
  // handler sets tuzu = 1 where the line after it follows at once, and checks
  // ReplayMode itself where it is skipped during a replay.
  After Cmd_PageBreak(const Text& line);    // ":@"
  After Cmd_x(const Text& line);            // pen x, centring
  After Cmd_y(const Text& line);            // pen y
  After Cmd_d(const Text& line);            // engine commands
  After Cmd_k(const Text& line);            // chapter marker
  After Cmd_p(const Text& line);            // pictures
  After Cmd_c(const Text& line);            // text colour
  After Cmd_b(const Text& line);            // background colour
  After Cmd_o(const Text& line);            // screen text effects
  void Scatter(const Text& line);                            // ":om"
  void Slide(const Text& line);                              // ":os"
  void ColourFade(const Text& line);                         // ":og"
  void Shake(const Text& line);                              // ":ot"
  void Freeze(const Text& line);                             // ":oc"
  After Cmd_s(const Text& line);            // text styles
  After Cmd_f(const Text& line);            // font size
  After Cmd_j(const Text& line);            // font face
  After Cmd_w(const Text& line);            // waits, stopwatches
  After Cmd_t(const Text& line);            // letter delay
  After Cmd_m(const Text& line);            // MIDI music
  After Cmd_r(const Text& line);            // remark
  After Cmd_v(const Text& line);            // wave sounds
  After Cmd_g(const Text& line);            // jumps, labels
  After Cmd_h(const Text& line);            // key jumps, choices
  After Cmd_a(const Text& line);            // flags
  After Cmd_e(const Text& line);            // end
  After Cmd_hf(const Text& line);           // the choice list
  // The brush-face check of ":dj": which face stands in for "ＤＦ行書体".
  void Errcheck();
  // The ":dg" form belongs with the pictures (text offset calibration).
  After Cmd_dg(const Text& line);  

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

  // --- the step (script/Step.cpp) and the reading speeds -------------------------
  void Main_1();
  // Told of every line the step is about to run (LineNo, LineBuffer set):
  // the story explorer watches the story here.
  std::function<void()> onLineStart;
  void Timer1_Timer();
  // The three phrases of the step: show the page (the text layer onto the
  // screen), put the pens home, restore the bare background.
  void ShowPage();
  void PensHome();
  void RestoreBackground();
  // Fonts, colours and shadow of both text surfaces from page p's start entries.
  void ApplyPageStyle(int32 p);
  // Ends a running fast-forward and sets the speeds back from the menu marks.
  void EndFastForward();

  // --- page snapshots and read-back (text/) ---------------------------------------
  void Page_memory();
  void Page_back();

  // --- input on the text screen (text/Input.cpp) -------------------------------------
  void DeleteFont_main();
  void ShowTextAgain();

  // --- read marks and fast-forward (persist/) ------------------------------------------
  void Load_Readcheck();
  void Save_Readcheck();
  void SkipRead_Main();
  // The save at a page end, at most once every kMarksSaveEveryMs (and only
  // when marks changed), so a crash loses at most the last seconds of reading.
  void SaveMarksAtPageEnd();
  static constexpr std::uint32_t kMarksSaveEveryMs = 5000;
  // The box that says the read marks could not be saved, with the file and why.
  void TellMarksNotSaved(const RuntimeError& e);

  // The fast skip while Ctrl is held (persist/CtrlSkip.cpp): read text goes
  // by as the fast-forward skips it, without its 100 ms pace; the screen is
  // shown at most once per display frame.
  void CtrlSkip();
  bool ctrlSkipping() const { return ctrlSkip_; }

  // --- the auto mode (text/AutoRead.cpp) -------------------------------------------------
  // Reads on by itself after each stop, after a pause that grows with the
  // letters just shown; never past a choice.
  void AutoRead_Click();
  void SetAutoRead(bool on);
  bool autoRead() const { return autoRead_; }
  // The pause before the next step, in ms.
  std::uint32_t AutoReadPause() const;
  // Timer1's look at the auto mode: reads on once the pause has passed.
  void AutoReadCheck();

  // --- the text hook (text/TextHook.cpp) -----------------------------------------------------
  // Told of every text line as it is shown (not of read-back and redraws) and
  // of the text of each step (a sentence) when the step stops.
  TextOut* textOut = nullptr;

  // --- bookmarks and endings (persist/) -------------------------------------------------
  // The bookmark files of a slot: ps is the ".dat" path, the page image is
  // beside it with ".bmp".
  void Save_data(const Text& ps);
  void Load_data(const Text& ps);
  // Reads a slot's files whole (state, page image, the pictures it names)
  // without changing anything; on a damaged or missing file the player is
  // told (naming the slot) and nothing is returned.
  std::unique_ptr<PreparedBookmark> prepareBookmark(const Text& ps, int32 slot);
  // The load proper, from a prepared bookmark: ends in the step.
  void applyBookmark(const PreparedBookmark& b);
  // The bookmark screen: drawn with the slots of SlotBase; the menu items
  // open it in mode 1 (save) or 2 (load).
  void Savefile_open();
  void openBookmarkScreen(int16 mode);
  void Picture5_MouseMove(int button, int shift, float x, float y);
  // The endings record: read into Vars(1..19); record ending `digit` of
  // `group`; the endings line of ":dw".
  void Endcheck1();
  void RecordEnding(int32 group, int32 digit);
  void EndingsLine();

  // --- author tools (tools/Chooser.cpp, tools/CheckWindow.cpp) -----------------
  // Author mode shows the "ファイル" menu and the "check" button, which a
  // player never sees; a start without a scenario then leaves the window
  // empty for the chooser instead of ending in the error report.
  bool AuthorMode = false;
  void EnterAuthorMode();
  // The chapter prompt of the chooser: lists the chapters and waits for a
  // held digit key from 0 to the count; LineNo becomes the chosen start.
  void ChapterPrompt(const Bounded<int32, 30>& Kstart, const Bounded<Text, 30>& Kname, int32 count);
  // The check window "チェック": shown or hidden (the window mirrors it), its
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
  void Command1_Click();
  void Command2_Click(int Index);
  // What a page button prints: ten rows of ten variables, an empty row, and
  // the picture names in three rows.
  std::vector<Text> CheckPageRows(int Index);

  // --- entry points built by later parts of the reader ----------------------
  void save_Click();
  void load_Click();
  void SkipRead_Click();
  void DeleteFont_Click();
  void NomalSpeed_Click();
  void HighSpeed_Click();
  void NoWait_Click();
  void NomalGamen_Click();
  void Zengamen640480_Click();
  void Zengamen800600_Click();
  void Zengamen1024768_Click();
  void dosuru_Click();
  void ReadBack_Click();
  void Command4_Click();
  // Input on the surfaces: button 1 left, 2 right; shift bit 1 Shift; x, y in
  // the surface's scale.
  void Picture1_MouseDown(int button, int shift, float x, float y);
  void Picture1_MouseMove(int button, int shift, float x, float y);
  void Picture1_KeyDown(int keyCode, int shift);
  // The mouse wheel over the screen: steps > 0 away from the reader (up).
  void Picture1_Wheel(int steps);
  void Picture5_MouseDown(int button, int shift, float x, float y);
  void Picture5_KeyDown(int keyCode, int shift);
  // Mouse over the window background, in twips.
  void Form_MouseMove(int button, int shift, float x, float y);
  void ReleaseMidi();
  // The MIDI player, made again if the end command released it.
  clsMIDI& MidiPlayer();
  // The reset's first step: the piece stops (the player stays), sounds stop.
  void StopMusicAndWaves();
  // Plays a wave file named as the scenario names files (stops on an empty name).
  void PlayWave(const Text& file, unsigned flags);
  // The MIDI position in ms while a piece plays, else -1 (the page snapshot).
  int32 MidiPositionIfPlaying();
  // The 100 ms timer's check of a looping piece: back to its loop start.
  void MusicLoopCheck();
  void StopWaves();
  // The player's volumes (設定 menu), kept in the settings file: the marks
  // and the devices follow the settings.
  void ApplyVolumes();
  void Volume_Click(bool music, int percent);
  void Mute_Click(bool music);

  // --- screen modes (display/) ------------------------------------------------------
  void FullScreenLayout();
  // The start on a desktop 640 pixels wide: full screen at once.
  void StartOn640Desktop();
  void TitleBar_toggle();
  // Shows or hides the desktop's task bar (full screen hides it).
  void TaskBar_show(bool shown);
  void RestoreDesktopFirstHalf();
  void RestoreDesktopSecondHalf();
  c_SetDisp& DispObject();

 private:
  void jumpBy(int32 d);
  void jumpToLabel(int32 n);
  void frozenJumpBy(double d);
  void frozenJumpToLabel(int32 n);
  void step();
  void finishStep();
  void stopStep();
  void prepareRedraw();
  void redrawAfterPictureChange(int16& tuzu);
  bool resolveChoice();
  void ChooseFullScreen(const char* item, int32 width, int32 height);
  void CheckScreenMode(const char* item);
  void PrepareModeRedraw();

 public:
  // Appends the line LineNo, as it now reads, to the branch log.
  void appendBranchLog();

 private:
  void interpretLine(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch);
  void textLoop(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch);
  void letterDelay();
  void writeOrdinary(char16_t letter);
  // The player's additions: Ctrl skip, auto mode, text hook.
  bool ctrlSkip_ = false;
  bool ungated_ = false;  // the Ctrl skip runs steps without the 32 ms gate
  bool autoRead_ = false;
  std::uint32_t autoHeldAt_ = 0;  // last tick the auto mode was held by a menu or a screen
  std::size_t lettersShown_ = 0;  // letters drawn by the current or last step
  Text hookLine_, hookSentence_;
  void hookLetters(const Text& letters, int mode);
  void hookRowEnd();
  void hookStop();
  void createSurfaces();
  void wireMenus();
  // The bookmark screen's pieces (persist/BookmarkScreen.cpp).
  void printSlot(int i);
  void hideBookmarkScreen();
  void closeAndResume();
  void saveSlot(int32 n, const Text& title, MsgIcon icon);
  void loadSlot(int32 n, bool confirm);
  Text slotPath(int32 n, const char16_t* ext) const;
  void runGuarded(const std::function<void()>& handler);

  Bounded<std::unique_ptr<Surface>, 11> imag_;
  PicturePtr image1_;
  Bounded<std::unique_ptr<Surface>, 9> pattern1_;
  bool busy_ = false;
  bool ended_ = false;
  bool closing_ = false;
  int exitCode_ = 0;
  struct PendingEvent {
    EventKind kind;
    std::function<void()> handler;
  };
  std::deque<PendingEvent> pending_;
  bool pendingOf(EventKind kind) const;
  // True when LookAtWindow has something to do; the clock asks it while it
  // sleeps (Clock::interrupted).
  bool attentionNeeded();
  void dropPending(EventKind kind);
  bool looking_ = false;         // LookAtWindow is asking the quit question
  bool quietClose_ = false;      // closing on a signal: no box waits for anyone
  long linesWithoutProgress_ = 0;
  long linesSinceLook_ = 0;
  std::uint32_t lastLook_ = 0;
  // The read marks as last written or read, and when the page-end save ran.
  std::string savedMarks_;
  std::uint32_t lastMarksSave_ = 0;
  bool marksSavedAtPageEnd_ = false;
  bool marksFailureShown_ = false;
  std::string readMarksBytes();
};

}  // namespace tova
