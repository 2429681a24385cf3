// The reset of the engine state before a return to the title or a bookmark
// load. The order matters to nothing outside, but it is kept as the reader
// always did it so that a reset half-way (an error) leaves the same state.
#include "core/Engine.h"

namespace tova {

namespace {
// Captions, marks, visibility and enabled state as the menu tree is made.
void restoreMenu(MenuItem& item, MenuItem& made) {
  item.setCaption(made.caption());
  item.setVisible(made.visible());
  item.setEnabled(made.enabled());
  item.setChecked(made.checked());
  const auto& children = item.children();
  for (std::size_t i = 0; i < children.size() && i < made.children().size(); ++i)
    restoreMenu(*children[i], *made.children()[i]);
}
}  // namespace

void Engine::Renew() {
  // The closing and the step: a new window has neither begun.
  busy_ = false;
  ended_ = false;
  closing_ = false;
  exitCode_ = 0;
  pending_.clear();
  looking_ = false;
  quietClose_ = false;
  linesWithoutProgress_ = 0;
  linesSinceLook_ = 0;
  lastLook_ = 0;
  // The player's additions and the read marks' bookkeeping.
  ctrlSkip_ = false;
  ungated_ = false;
  autoRead_ = false;
  autoHeldAt_ = 0;
  lettersShown_ = 0;
  history_.clear();
  historyRow_.clear();
  historyPage_ = 0;
  historyPageBase_ = 0;
  historyReplay_ = false;
  waitMarkShown_ = false;
  notice_.clear();
  noticeAt_ = 0;
  overlay_ = Overlay{};
  previewSlot_ = 0;
  previewPicture_.reset();
  hookLine_.clear();
  hookSentence_.clear();
  savedMarks_.clear();
  lastMarksSave_ = 0;
  marksSavedAtPageEnd_ = false;
  marksFailureShown_ = false;

  // The state record as a new one, copied from one made once (a fresh record
  // is a few megabytes to allocate).
  static const EngineState made;
  st = made;
  Midi.reset();
  Disp.reset();
  Text1.clear();
  settings = Settings(settings.path());
  settings.load();
  AuthorMode = false;
  Form2.setVisible(false);
  HeaderLines = 0;
  BodyLines = 0;
  LastErrorLine.clear();
  LastErrorFileLine = 0;
  static MenuModel madeMenus;
  restoreMenu(menus.bar(), madeMenus.bar());
  pf.clock.interrupted = [this] { return attentionNeeded(); };
  Timer1.setEnabled(true);
  Timer2.setEnabled(true);
  createSurfaces();
}

void Engine::ForgetPendingPage() {
  st.NewPageRequest = 0;
  st.ClearRequest = 0;
  st.RestoreRequest = 0;
  st.ChoiceCount = 0;
  st.ReplayMode = 0;
  st.ReplayToCurrent = 0;
  st.PageRedrawRequest = 0;
  st.ResumeLimit = 0;
  st.ResumeColumn = 0;
}

void Engine::Syokika() {
  // A row the player left open goes out as it was shown.
  hookRowEnd();
  // Music and sounds stop.
  StopMusicAndWaves();

  // Page 1, the surfaces' font styles off.
  st.LoopEndPos = 0;
  st.PageNo = 1;
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) s->setFontStyle(FontStyle{});

  // The position, the pending page work and the music loop.
  st.LineNo = 0;
  ForgetPendingPage();
  st.CommandTaken = 0;
  st.LastTick = 0;
  st.LoopMidiNo = 0;
  st.LoopStartPos = 0;
  st.LoopEndPos = 0;
  st.LineBuffer = u"0";

  // The header's file lists, the letter delay, the replay page, the speed.
  for (long i = 1; i <= 50; ++i) {
    st.MidiFiles(i).clear();
    st.WaveFiles(i).clear();
  }
  st.LetterDelay = 0;
  st.ReplayPage = 0;
  for (long i = 1; i <= 30; ++i) st.PictureFiles(i).clear();
  st.FastText = 0;

  // Title mode and normal speed.
  st.RestrictedMode = 1;
  st.NoWait = 0;
  menus["NomalSpeed"].setChecked(true);
  menus["HighSpeed"].setChecked(false);
  menus["NoWait"].setChecked(false);
  ApplyRememberedSpeed();

  // The stopwatches.
  for (long i = 1; i <= 10; ++i) st.TimerSlots(i) = 0;

  // Every page start, the labels, the flags and the page snapshot's flags.
  PageStart cleared;
  cleared.fontSize = 0;
  cleared.note = u"0";
  cleared.fontName = u"0";
  for (long p = 1; p <= kMaxPages; ++p) st.Pages(p) = cleared;
  for (long n = 1; n <= kMaxVars; ++n) {
    st.LabelLine(n) = 0;
    st.Vars(n) = 0;
    st.PageVars(n) = 0;
  }

  // The picture names and the branch log.
  for (long i = 1; i <= 10; ++i) st.PictureNames(i) = u"0";
  for (long i = 1; i <= kMaxBranchLog; ++i) {
    st.BranchLogText(i).clear();
    st.BranchLogLine(i) = 0;
  }

  // Sounds, pictures, the text style and the page snapshot.
  st.WaveNo = 0;
  st.PageWaveNo = 0;
  st.PictureRowShift = 0;
  st.TextEffect = 0;
  st.ShadowColor = 0;
  st.BackPictureNo = 0;
  st.SingleMidiNo = 0;
  st.PageMidiPos = 0;
  st.SavedLetterDelay = 0;
  st.BackColor = 0;
  st.PageLoopMidiNo = 0;
  st.PageLoopStartPos = 0;
  st.PageLoopEndPos = 0;
  st.BranchLogCount = 0;
  st.PageBranchLogCount = 0;
  st.ChoiceTop = 0;

  // The choices.
  for (long i = 1; i <= kMaxChoices; ++i) {
    st.ChoiceText(i) = u"0";
    st.ChoiceTarget(i) = 0;
  }
  st.ChoiceLineHeight = 0;
  st.ChoiceKey = 0;
  st.MouseY = 0;

  // The bookmark screen's slot lines and mode.
  for (long i = 1; i <= 5; ++i) {
    st.SlotDateText(i) = u"0";
    st.SlotNameText(i) = u"0";
    st.SlotPageText(i) = u"0";
  }
  st.BookmarkScreenMode = 0;

  // The screen, the background buffer and the text layer lose their pictures.
  for (Surface* s : {Picture1.get(), Picture_pool.get(), Picture_pool2.get()}) s->setPicture(nullptr);

  // The text shows again; no fast-forward.
  st.TextHidden = 0;
  menus["DeleteFont"].setCaption(u"文字を消す");
  menus["DeleteFont2"].setCaption(u"文字を消す");
  st.SkipMode = 0;
}

}  // namespace tova
