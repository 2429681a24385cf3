// Saving and loading a bookmark: the engine state at the start of the current
// page into the slot's ".dat" file, and back.
//
// The scenario path and folder in a bookmark are written as this machine's
// absolute paths and read back, but a load never follows them: the reader
// goes on with the data folder and scenario it runs on, so a bookmark made on
// Windows or before the folder moved loads, and no bookmark can send the
// reader's reads and writes into another folder.
#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "persist/Bookmarks.h"

namespace tova {

namespace {
Text absolute(const Text& enginePath) {
  std::string p = resolvePath(enginePath);
  if (!p.empty() && p.front() != '/') p = toUtf8(currentDirectory()) + "/" + p;
  return fromUtf8(p);
}

Text withExtension(const Text& ps, const Text& ext) {
  const std::size_t dot = ps.rfind(u'.');
  return (dot == Text::npos ? ps : ps.substr(0, dot)) + ext;
}
}  // namespace

void Engine::Save_data(const Text& ps) {
  writeFileAtomically(ps, BookmarkBytes());
  hideBookmarkScreen();
}

void Engine::SaveSlotFiles(int32 n) {
  PicturePtr page = imag(11).picture();
  if (!page) page = Picture_pool->currentImage();
  writeFilesTogether({{resolvePath(slotPath(n, u".bmp")), pf.graphics.encodeBitmap(page)},
                      {resolvePath(slotPath(n, u".dat")), BookmarkBytes()}});
  hideBookmarkScreen();
}

std::string Engine::BookmarkBytes() {
  Bookmark b;
  const std::tm now = pf.clock.localTime();
  b.saved = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};

  // The excerpt: the page's first line that is neither empty nor a command
  // or label. A page with none up to the end of the scenario has an empty one.
  for (long line = st.Pages(st.PageNo).startLine + 1; line <= kMaxLines; ++line) {
    const Text& l = st.ScriptLines(line);
    if (!l.empty() && l[0] != u':') {
      b.excerpt = bookmarkExcerpt(l);
      break;
    }
  }
  b.scenarioPath = absolute(st.ScenarioPath);
  b.scenarioDir = absolute(st.ScenarioDir);
  if (!b.scenarioDir.empty() && b.scenarioDir.back() != u'/') b.scenarioDir += u'/';
  b.resumeColumn = st.ResumeColumn;
  b.letterDelay = st.LetterDelay;
  b.scenarioLoaded = st.ScenarioLoaded;
  b.pageNo = st.PageNo;
  for (int32 p = 1; p <= st.PageNo; ++p) {
    BookmarkPage page = st.Pages(p);
    // Every face name the engine sets is a real name ("0" after a reset):
    // an empty one marks a page whose values were never set, written
    // without a size.
    if (page.fontName.empty()) page.fontSize.reset();
    else page.fontSize = page.fontSize.value_or(0.0f);
    b.pages.push_back(std::move(page));
  }
  for (long i = 1; i <= 10; ++i) b.pictureNames[static_cast<std::size_t>(i - 1)] = st.PictureNames(i);
  b.backPictureNo = st.BackPictureNo;
  b.singleMidiNo = st.SingleMidiNo;
  b.pageMidiPos = st.PageMidiPos;
  b.savedLetterDelay = st.SavedLetterDelay;
  b.backColor = st.BackColor;
  b.loopMidiNo = st.PageLoopMidiNo;
  b.loopStartPos = st.PageLoopStartPos;
  b.loopEndPos = st.PageLoopEndPos;
  b.pageWaveNo = st.PageWaveNo;
  for (long i = 1; i <= st.PageBranchLogCount; ++i) b.branchLog.push_back({st.BranchLogText(i), st.BranchLogLine(i)});
  for (long i = 1; i <= kPageVars; ++i) b.vars[static_cast<std::size_t>(i - 1)] = st.PageVars(i);

  return formatBookmark(b);
}

std::unique_ptr<PreparedBookmark> Engine::prepareBookmark(const Text& ps, int32 slot) {
  auto pb = std::make_unique<PreparedBookmark>();
  const std::string file = resolvePath(ps);
  try {
    try {
      pb->record = parseBookmark(readFileBytes(ps, FileKind::Bookmark));
      // Everything the reader will go on with is checked here, before the
      // reset of a confirmed load: nothing of the bookmark may end the reader
      // at a later page.
      checkBookmark(pb->record, {BodyLines, [this](const Text& face) { return pf.fonts.isInstalled(face); }});
      pb->pageImage = pf.graphics.loadPicture(resolvePath(withExtension(ps, u".bmp")));
      for (std::size_t i = 0; i < 10; ++i) {
        const Text& name = pb->record.pictureNames[i];
        if (!name.empty() && name != u"0") pb->pictures[i] = pf.graphics.loadPicture(resolvePath(st.ScenarioDir + name));
      }
    } catch (const RuntimeError& e) {
      throw BookmarkFault(e.what());
    }
  } catch (const BookmarkFault& e) {
    std::fprintf(stderr, "tovalune: bookmark %s cannot be loaded: %s\n", file.c_str(), e.what());
    const auto* face = dynamic_cast<const BookmarkFaceMissing*>(&e);
    const Text why = face ? u"書体「" + face->face + u"」がこのコンピュータになく、代わりの書体もありません。"
                          : Text(u"ファイルが見つからないか、壊れています。");
    const Text name = slot == kQuickSlot ? Text(u"クイックセーブ") : u"しおり" + numberText(slot);
    pf.dialogs.messageBox(name + u" を読み込めませんでした。\r\n" + why,
                          u"しおりをはさんだ所から読む", MsgIcon::Warning, MsgButtons::Ok);
    return nullptr;
  }
  return pb;
}

void Engine::Load_data(const Text& ps) {
  auto pb = prepareBookmark(ps, 0);
  if (pb) applyBookmark(*pb);
}

void Engine::applyBookmark(const PreparedBookmark& pb) {
  const Bookmark& b = pb.record;
  // A row the player left open goes out as it was shown, before the
  // bookmark's page.
  hookRowEnd();
  if (st.Vars(491) == 1) {
    // After the reset of a confirmed load the scenario is read again, so that
    // branch lines rewritten since come back before the bookmark's log.
    Text path = st.ScenarioPath;
    Bounded<int32, 30> kstart;
    Bounded<Text, 30> kname;
    int32 chapters = 0;
    MainLoad(path, kstart, kname, chapters);
  }
  st.LetterDelay = b.letterDelay;
  st.ScenarioLoaded = b.scenarioLoaded;
  st.PageNo = b.pageNo;
  for (int32 p = 1; p <= b.pageNo; ++p) {
    st.Pages(p) = b.pages[static_cast<std::size_t>(p - 1)];
    // A page record without a size draws at size 0, as a reset page does.
    st.Pages(p).fontSize = st.Pages(p).fontSize.value_or(0.0f);
  }
  for (long i = 1; i <= 10; ++i) {
    st.PictureNames(i) = b.pictureNames[static_cast<std::size_t>(i - 1)];
    if (const PicturePtr& pic = pb.pictures[static_cast<std::size_t>(i - 1)]) imag(i).setPicture(pic);
  }
  st.BackPictureNo = b.backPictureNo;
  st.SingleMidiNo = b.singleMidiNo;
  st.PageMidiPos = b.pageMidiPos;
  st.SavedLetterDelay = b.savedLetterDelay;
  st.BackColor = b.backColor;
  st.LoopMidiNo = static_cast<int16>(b.loopMidiNo);
  st.LoopStartPos = b.loopStartPos;
  st.LoopEndPos = b.loopEndPos;
  // The page-start loop values too, so that a bookmark saved again on this
  // page keeps its looping music.
  st.PageLoopMidiNo = b.loopMidiNo;
  st.PageLoopStartPos = b.loopStartPos;
  st.PageLoopEndPos = b.loopEndPos;
  st.PageWaveNo = b.pageWaveNo;
  st.PageBranchLogCount = static_cast<int16>(b.branchLog.size());
  st.BranchLogCount = st.PageBranchLogCount;
  for (long i = 1; i <= st.BranchLogCount; ++i) {
    const BranchLogEntry& e = b.branchLog[static_cast<std::size_t>(i - 1)];
    st.BranchLogText(i) = e.text;
    st.BranchLogLine(i) = e.line;
    st.ScriptLines(e.line) = e.text;
  }
  for (long i = 1; i <= kPageVars; ++i) {
    st.PageVars(i) = b.vars[static_cast<std::size_t>(i - 1)];
    st.Vars(i) = st.PageVars(i);
  }

  // Before the page is drawn: what the replay draws goes under its image.
  HistoryOfEarlierPages();
  imag(11).setPicture(pb.pageImage);
  for (Surface* s : {Picture1.get(), Picture_pool.get(), Picture_pool2.get()}) s->setPicture(pb.pageImage);

  if (st.PageMidiPos >= 0) {
    const long n = st.LoopEndPos < 1 ? st.SingleMidiNo : st.LoopMidiNo;
    clsMIDI& midi = MidiPlayer();
    midi.FileName(st.MidiFiles(n));
    midi.Position(numberText(st.PageMidiPos));
    midi.Play();
  }
  if (st.PageWaveNo > 0) {
    st.WaveNo = st.PageWaveNo;
    StopWaves();
    PlayWave(st.WaveFiles(st.WaveNo), snd::Async | snd::Loop | snd::NoStop);
  }
  st.LetterDelay = st.SavedLetterDelay;
  st.LineNo = st.Pages(st.PageNo).startLine;
  ApplyPageStyle(st.PageNo);
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    s->setBackColor(st.BackColor);
    s->clear();
  }
  PensHome();

  // Whatever the reader was doing before a load without reset (a page end
  // pending, choices waiting, a replay) belongs to the page left behind; the
  // page is read again from its first line: an interrupted line is not
  // continued (that would only draw an empty row first).
  ForgetPendingPage();

  st.Running = 1;
  st.RestrictedMode = 0;
  menus["save"].setEnabled(true);
  menus["load"].setEnabled(true);
  Endcheck1();
  // The page starts now, however soon after the last step.
  st.StepPace = 0;
  Main_1();
}

}  // namespace tova
