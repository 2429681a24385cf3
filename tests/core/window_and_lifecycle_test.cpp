// The main window as the engine sees it (menus, surfaces, timers), the window
// start and the scenario start, the questions and boxes of the lifecycle, the
// error report, the program end and the event dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;
namespace fs = std::filesystem;

const std::u16string kErrorTail =
    u"\r\nエラー詳細と共にエラー番号を作者にお知らせ下さい\r\n連絡先は「初めにお読み下さい.html」を参照して下さい";

struct MenuRow {
  const char* name;
  const char16_t* caption;
  int depth;  // 0 for the bar's own items
  bool visible, enabled, checked;
};

void flatten(const MenuItem& item, int depth, std::vector<const MenuItem*>& out, std::vector<int>& depths) {
  for (const auto& c : item.children()) {
    out.push_back(c.get());
    depths.push_back(depth);
    flatten(*c, depth + 1, out, depths);
  }
}

TEST(MainWindowMenus, TheMenuTreeAsTheWindowOpens) {
  const MenuRow rows[] = {
      {"dosuru", u"ファイル", 0, false, false, false},
      {"Siorin", u"しおり", 0, true, true, false},
      {"save", u"しおりをはさむ", 1, true, false, false},
      {"load", u"しおりをはさんだ所から読む", 1, true, false, false},
      {"BackTitle", u"タイトルに戻る", 1, true, true, false},
      {"SkipRead", u"既読文章の早送り", 0, true, true, false},
      {"DeleteFont", u"文字を消す", 0, true, true, false},
      {"Option1", u"設定", 0, true, true, false},
      {"Option2", u"文章速度", 1, true, true, false},
      {"NomalSpeed", u"通常", 2, true, true, true},
      {"HighSpeed", u"高速", 2, true, true, false},
      {"NoWait", u"NoWait", 2, false, false, false},
      {"MusicVolume", u"音楽の音量", 1, true, true, false},
      {"MusicLoud", u"大", 2, true, true, true},
      {"MusicMedium", u"中", 2, true, true, false},
      {"MusicSoft", u"小", 2, true, true, false},
      {"MusicMute", u"消音", 2, true, true, false},
      {"SoundVolume", u"効果音の音量", 1, true, true, false},
      {"SoundLoud", u"大", 2, true, true, true},
      {"SoundMedium", u"中", 2, true, true, false},
      {"SoundSoft", u"小", 2, true, true, false},
      {"SoundMute", u"消音", 2, true, true, false},
      {"Zengamen", u"全画面化", 1, true, true, false},
      {"NomalGamen", u"通常画面", 2, true, true, true},
      {"Zengamen640480", u"最大", 2, true, true, false},
      {"Zengamen800600", u"中", 2, true, true, false},
      {"Zengamen1024768", u"小", 2, true, true, false},
      {"AutoRead", u"自動で読む（A）", 1, true, true, false},  // this reader's auto mode
      // This reader's comforts, after the original's items.
      {"AutoPause", u"自動で読む間", 1, true, true, false},
      {"AutoPauseShort", u"短め", 2, true, true, false},
      {"AutoPauseNormal", u"普通", 2, true, true, true},
      {"AutoPauseLong", u"長め", 2, true, true, false},
      {"WindowZoom", u"画面の大きさ", 1, true, true, false},
      {"Zoom1", u"1倍", 2, true, true, true},
      {"Zoom2", u"2倍", 2, true, true, false},
      {"Zoom3", u"3倍", 2, true, true, false},
      {"History", u"履歴（H）", 1, true, true, false},
      {"QuickSave", u"クイックセーブ（F5）", 1, true, true, false},
      {"QuickLoad", u"クイックロード（F9）", 1, true, true, false},
      {"ModeLabel", u"モードを表示", 1, true, true, true},
      {"WaitMark", u"待ちの印を出す", 1, true, true, false},
      {"SkipUnread", u"未読も飛ばす", 1, true, true, false},
      {"SlotPreview", u"しおりの縮小画像", 1, true, true, true},
      {"Gamepad", u"ゲームパッド", 1, true, true, false},      // the gamepad's buttons
      {"Version", u"バージョン情報", 0, true, true, false},
      {"Exit1", u"終了", 0, true, true, false},
      {"RightClick", u"右クリック", 0, false, false, false},
      {"save_r", u"しおりをはさむ", 1, true, true, false},
      {"load_r", u"しおりをはさんだ所から読む", 1, true, true, false},
      {"SkipRead2", u"既読文章の早送り", 1, true, true, false},
      {"DeleteFont2", u"文字を消す", 1, true, true, false},
      {"ReadBack", u"読み返し", 1, true, true, false},
  };
  fake::FakePlatform pf;
  Engine engine(pf.platform);
  std::vector<const MenuItem*> items;
  std::vector<int> depths;
  flatten(engine.menus.bar(), 0, items, depths);
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuRow& want = rows[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(items[i]->name(), want.name);
    EXPECT_EQ(items[i]->caption(), want.caption);
    EXPECT_EQ(depths[i], want.depth);
    EXPECT_EQ(items[i]->visible(), want.visible);
    EXPECT_EQ(items[i]->enabled(), want.enabled);
    EXPECT_EQ(items[i]->checked(), want.checked);
    // Leaves choose something; menus only open.
    EXPECT_EQ(static_cast<bool>(items[i]->onClick), items[i]->children().empty());
  }
  EXPECT_EQ(engine.menus.popup().name(), "RightClick");
  EXPECT_THROW(engine.menus["NoSuchItem"], std::logic_error);
}

TEST(MainWindowMenus, ChangesReachTheObserver) {
  fake::FakePlatform pf;
  Engine engine(pf.platform);
  std::vector<std::string> seen;
  engine.menus.setObserver([&](MenuItem& m) { seen.push_back(m.name()); });
  engine.menus["save"].setEnabled(true);
  engine.menus["save"].setEnabled(true);  // no change, no notice
  engine.menus["DeleteFont2"].setCaption(u"文字を表す");
  engine.menus["HighSpeed"].setChecked(true);
  engine.menus["Siorin"].setVisible(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"save", "DeleteFont2", "HighSpeed", "Siorin"}));
}

// A started reader on a small scenario with enough lines for the title jump.
class Lifecycle : public ::testing::Test {
 protected:
  void start(std::vector<std::string> body = {}) {
    if (body.empty())
      body = {"一行目。", "二行目。", "三", "四", "五", "六", "七", "八", "九", "十行目。", ":gc492", "タイトル。"};
    folder.writeScenario(test::scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    ASSERT_FALSE(reader->engine->ended());
  }
  EngineState& st() { return reader->st(); }
  Engine& engine() { return *reader->engine; }
  fake::FakePlatform& pf() { return reader->pf; }
  bool readMarksSaved() { return fs::exists(folder.data() / "Rech.dat"); }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(Lifecycle, WindowStartSizesTheWindowAndSetsTheStartValues) {
  folder.writeScenario(test::scenario({"本文。"}));
  reader = std::make_unique<Reader>(folder);
  reader->run([this] { engine().Form_Load(); });
  EXPECT_EQ(pf().window.widthTwips(), 10520);
  EXPECT_EQ(pf().window.heightTwips(), 7700);
  EXPECT_GE(pf().window.centred, 1);
  EXPECT_EQ(st().PageNo, 1);
  EXPECT_EQ(st().RestrictedMode, 1);
  EXPECT_EQ(st().StepPace, 1);
  EXPECT_EQ(st().DefaultFontName, u"ＭＳ 明朝");
  EXPECT_EQ(st().DesktopWidth, 1024);
  EXPECT_EQ(st().DesktopHeight, 768);
  EXPECT_EQ(st().TextLeft, 0);
  EXPECT_TRUE(engine().menus["NomalGamen"].checked());
  EXPECT_TRUE(engine().Timer1.enabled());
  EXPECT_EQ(engine().Timer1.interval(), 100);
  EXPECT_TRUE(engine().Timer2.enabled());
  EXPECT_EQ(engine().Timer2.interval(), 10);
  // Nothing of the scenario yet: it starts from the timer.
  EXPECT_EQ(st().ScenarioLoaded, 0);
}

TEST_F(Lifecycle, SurfacesAsTheWindowStartLeavesThem) {
  folder.writeScenario(test::scenario({"本文。"}));
  reader = std::make_unique<Reader>(folder);
  reader->run([this] { engine().Form_Load(); });
  struct Row {
    Surface* s;
    bool visible;
    double left, top, width, height;
    ScaleMode scale;
    bool keeps;
  };
  std::vector<Row> rows = {
      {engine().Picture1.get(), true, 0, 0, 10450, 7002, ScaleMode::Points, false},
      {engine().Picture_pool.get(), false, 0, 0, 10575, 7065, ScaleMode::Pixels, true},
      {engine().Picture_pool2.get(), false, 0, 0, 10575, 7065, ScaleMode::Points, true},
      {engine().Picture5.get(), false, 0, 0, 10575, 7087, ScaleMode::Points, true},
      {&engine().imag(11), false, 0, 0, 495, 495, ScaleMode::Twips, false},
      {engine().Pattern2_pic.get(), false, 0, 0, 4560, 2910, ScaleMode::Twips, true},
      {engine().Pattern2_pic2.get(), false, 0, 0, 4560, 2910, ScaleMode::Twips, true},
      {engine().Picture_DIB.get(), false, 0, 0, 200, 217, ScaleMode::Pixels, true},
  };
  for (long i = 1; i <= 10; ++i) rows.push_back({&engine().imag(i), false, 0, 0, 255, 255, ScaleMode::Pixels, true});
  for (long i = 1; i <= 9; ++i)
    rows.push_back({&engine().Pattern1_pic(i), false, 0, 0, 420, 420, ScaleMode::Twips, true});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.s->name());
    EXPECT_EQ(r.s->visible(), r.visible);
    EXPECT_EQ(r.s->left(), r.left);
    EXPECT_EQ(r.s->top(), r.top);
    EXPECT_EQ(r.s->width(), r.width);
    EXPECT_EQ(r.s->height(), r.height);
    EXPECT_EQ(r.s->scale(), r.scale);
    EXPECT_EQ(r.s->keepsDrawing(), r.keeps);
  }
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get(), engine().Picture5.get()}) {
    SCOPED_TRACE(s->name());
    EXPECT_EQ(s->backColor(), kBlack);
    EXPECT_EQ(s->foreColor(), kWhite);
  }
  EXPECT_EQ(engine().Picture_pool->backColor(), kBlack);
  EXPECT_EQ(engine().Picture1->fontName(), u"ＭＳ 明朝");
  EXPECT_EQ(engine().Picture1->fontSize(), 12);
  EXPECT_EQ(engine().Picture5->fontName(), u"ＭＳ Ｐ明朝");
  EXPECT_EQ(engine().Picture5->fontSize(), 15.75);
  EXPECT_TRUE(engine().Picture5->fontStyle().bold);
  // The stored pictures are in place: dither tiles 24 x 24, masks 300 x 190,
  // the read-back strip 362 x 66.
  EXPECT_EQ(engine().Pattern1_pic(5).pixelWidth(), 24);
  ASSERT_TRUE(engine().Pattern2_pic->picture());
  EXPECT_EQ(engine().Pattern2_pic->picture()->width(), 300);
  EXPECT_EQ(engine().Pattern2_pic->picture()->height(), 190);
  ASSERT_TRUE(engine().Image1());
  EXPECT_EQ(engine().Image1()->width(), 362);
  EXPECT_EQ(engine().Image1()->height(), 66);
}

TEST_F(Lifecycle, ScenarioStartSetsUpPageOne) {
  start();
  EXPECT_FALSE(engine().Timer2.enabled());  // one-shot
  EXPECT_EQ(st().ScenarioLoaded, 1);
  EXPECT_EQ(st().Running, 1);
  EXPECT_EQ(st().ScenarioPath, currentDirectory() + u"\\tova_data\\tovalune.dat");
  EXPECT_EQ(st().Pages(1).startLine, 1);
  EXPECT_EQ(st().Pages(1).foreColor, kWhite);
  EXPECT_EQ(st().Pages(1).fontSize, 12);
  EXPECT_EQ(st().Pages(1).fontName, u"ＭＳ 明朝");
  EXPECT_EQ(st().Pages(1).textEffect, 0);
  EXPECT_EQ(st().Pages(1).shadowColor, 0);
  EXPECT_FALSE(st().Pages(1).bold || st().Pages(1).italic || st().Pages(1).underline || st().Pages(1).strikethru);
  EXPECT_EQ(st().SavedLetterDelay, 25);
  EXPECT_EQ(st().LetterDelay, 25);
  EXPECT_EQ(st().ShadowColor, 0);
  EXPECT_EQ(st().PageLoopMidiNo + st().PageLoopStartPos + st().PageLoopEndPos, 0);
  EXPECT_EQ(st().ScriptLines(10), u"十行目。");  // untouched at the very first start
  EXPECT_GE(pf().window.eventsProcessed, 1);
  // The first step ran: the first line was read and stopped at its "。".
  EXPECT_EQ(st().LineNo, 1);
  EXPECT_EQ(st().ReadMarks(1), 1);
  EXPECT_EQ(st().ReadMarks(2), 0);
  EXPECT_TRUE(pf().dialogs.shown.empty());
}

TEST_F(Lifecycle, PageOneTakesTheStylesOfTheScreenFont) {
  folder.writeScenario(test::scenario({"本文。"}));
  reader = std::make_unique<Reader>(folder);
  reader->run([this] { engine().Form_Load(); });
  engine().Picture1->setFontStyle(FontStyle{true, false, true, false});
  engine().dispatch(EventKind::Timer, [this] { engine().Timer2_Timer(); });
  EXPECT_TRUE(st().Pages(1).bold);
  EXPECT_FALSE(st().Pages(1).italic);
  EXPECT_TRUE(st().Pages(1).underline);
  EXPECT_FALSE(st().Pages(1).strikethru);
}

TEST_F(Lifecycle, AnsweringNoToTheTitleQuestionChangesNothing) {
  start();
  const EngineState before = st();
  pf().dialogs.answers.push_back(MsgResult::No);
  reader->run([this] { engine().BackTitle_Click(); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const auto& box = pf().dialogs.shown[0];
  EXPECT_EQ(box.text, u"タイトルに戻ってもよろしいですか？");
  EXPECT_EQ(box.title, u"タイトルに戻る");
  EXPECT_EQ(box.icon, MsgIcon::Warning);
  EXPECT_EQ(box.buttons, MsgButtons::YesNo);
  EXPECT_FALSE(engine().ended());
  EXPECT_FALSE(engine().Timer2.enabled());
  EXPECT_EQ(st().Vars(492), 0);
  EXPECT_EQ(st().LineNo, before.LineNo);
  EXPECT_EQ(st().PageNo, before.PageNo);
  EXPECT_EQ(st().LetterDelay, before.LetterDelay);
  EXPECT_EQ(st().LabelLine(492), before.LabelLine(492));
  EXPECT_EQ(st().Pages(1).startLine, before.Pages(1).startLine);
  EXPECT_FALSE(readMarksSaved());
}

TEST_F(Lifecycle, ReturnToTheTitleReloadsAndEntersPastLineTen) {
  start();
  reader->run([this] { engine().BackTitle_Click(); });  // the fake answers Yes
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_TRUE(readMarksSaved());
  EXPECT_EQ(st().Vars(492), 1);
  EXPECT_EQ(st().LabelLine(492), 0);  // reset
  EXPECT_EQ(st().CommandTaken, 0);
  ASSERT_TRUE(engine().Timer2.enabled());
  engine().dispatch(EventKind::Timer, [this] { engine().Timer2_Timer(); });
  EXPECT_EQ(st().ScriptLines(10), u":gr492");
  EXPECT_EQ(st().Vars(492), 0);
  EXPECT_EQ(st().LabelLine(492), 11);
  EXPECT_EQ(st().ScriptLines(1), u"一行目。");
  EXPECT_FALSE(engine().ended());
}

TEST_F(Lifecycle, TheTitleQuestionComesAfterTheBookmarkScreenCloses) {
  start();
  engine().Picture5->setVisible(true);
  pf().dialogs.answers.push_back(MsgResult::No);
  reader->run([this] { engine().BackTitle_Click(); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_FALSE(engine().Picture5->visible());
  EXPECT_EQ(st().Vars(492), 0);
}

TEST_F(Lifecycle, QuitAsksFirst) {
  start();
  pf().dialogs.answers.push_back(MsgResult::Cancel);
  reader->run([this] { engine().menus["Exit1"].onClick(); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const auto& box = pf().dialogs.shown[0];
  EXPECT_EQ(box.text, u"「トヴァルネ」を終了しますか？");
  EXPECT_EQ(box.title, u"終了確認");
  EXPECT_EQ(box.icon, MsgIcon::Question);
  EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
  EXPECT_FALSE(engine().ended());
  EXPECT_FALSE(readMarksSaved());

  reader->run([this] { engine().menus["Exit1"].onClick(); });  // OK
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(readMarksSaved());
}

TEST_F(Lifecycle, AboutBox) {
  start();
  reader->run([this] { engine().menus["Version"].onClick(); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const auto& box = pf().dialogs.shown[0];
  EXPECT_EQ(box.title, u"トヴァルネ　バージョン情報");
  EXPECT_EQ(box.icon, MsgIcon::Information);
  EXPECT_EQ(box.buttons, MsgButtons::Ok);
  const std::u16string first = u"トヴァルネ ver 1.8\r\n";
  ASSERT_EQ(box.text.substr(0, first.size()), first);
  const std::u16string notice = box.text.substr(first.size());
  EXPECT_FALSE(notice.empty());
  EXPECT_EQ(notice.find(u'\r'), std::u16string::npos);  // two lines in all
  EXPECT_EQ(notice.find(u'\n'), std::u16string::npos);
  EXPECT_FALSE(engine().ended());
}

TEST_F(Lifecycle, EndProgramRunsTheClosingHandlersAndNeverReturns) {
  start();
  ASSERT_TRUE(engine().Midi);
  bool returned = false;
  reader->run([&] {
    engine().EndProgram();
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(pf().window.closed);
  // The unload handler: read marks saved, music released, sounds stopped.
  ASSERT_TRUE(readMarksSaved());
  EXPECT_EQ(fs::file_size(folder.data() / "Rech.dat"), 25001u);
  EXPECT_FALSE(engine().Midi);
  ASSERT_FALSE(pf().waves.calls.empty());
  EXPECT_EQ(pf().waves.calls.back().path, "");
  // Nothing runs after the end.
  bool ranLater = false;
  reader->run([&] { ranLater = true; });
  EXPECT_FALSE(ranLater);
}

TEST_F(Lifecycle, AFailingClosingHandlerDoesNotKeepTheProgramFromEnding) {
  start();
  fs::create_directories(folder.data() / "Rech.dat");  // the read marks cannot be written
  reader->run([this] { engine().EndProgram(); });
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(pf().window.closed);
  // The player is told, and the program ends all the same.
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_NE(pf().dialogs.shown[0].text.find(u"Rech.dat"), std::u16string::npos);
}

TEST_F(Lifecycle, RunTimeErrorReportShowsTheFixedBoxAndEnds) {
  start();
  reader->run([this] { engine().RuntimeErrorReport(RuntimeError(err::TypeMismatch, "some detail")); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const auto& box = pf().dialogs.shown[0];
  // The fixed text; with the story at its first line, the author's lines follow.
  const std::u16string fixed = u"実行時エラー '13'" + kErrorTail;
  EXPECT_EQ(box.text.substr(0, fixed.size()), fixed);
  EXPECT_EQ(box.text.substr(fixed.size(), 4), u"\r\n\r\n");
  EXPECT_EQ(box.title, u"エラー発生！");
  EXPECT_EQ(box.icon, MsgIcon::Stop);
  EXPECT_EQ(box.buttons, MsgButtons::Ok);
  EXPECT_TRUE(engine().ended());
  EXPECT_NE(engine().exitCode(), 0);
  EXPECT_TRUE(pf().window.closed);
}

TEST_F(Lifecycle, AnErrorInAScenarioLineEndsInTheFixedReport) {
  start({"本文。", ":fabc", "次。"});
  reader->click();
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const std::u16string fixed = u"実行時エラー '13'" + kErrorTail;
  EXPECT_EQ(pf().dialogs.shown[0].text.substr(0, fixed.size()), fixed);
  EXPECT_NE(pf().dialogs.shown[0].text.find(u":13\r\n:fabc\r\n", fixed.size()), std::u16string::npos);
  EXPECT_EQ(pf().dialogs.shown[0].title, u"エラー発生！");
  EXPECT_TRUE(engine().ended());
}

TEST_F(Lifecycle, AnErrorOutsideTheStoryEndsInTheReportWithItsNumber) {
  start();
  reader->run([] { throw RuntimeError(err::InvalidCall, "what went wrong"); });
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  const auto& box = pf().dialogs.shown[0];
  EXPECT_EQ(box.text.rfind(u"実行時エラー '5'\r\n", 0), 0u) << toUtf8(box.text);
  EXPECT_NE(box.text.find(u"what went wrong"), std::u16string::npos);
  EXPECT_EQ(box.title, u"エラー発生！");
  EXPECT_EQ(box.icon, MsgIcon::Stop);
  EXPECT_TRUE(engine().ended());
  EXPECT_NE(engine().exitCode(), 0);
  EXPECT_TRUE(pf().window.closed);
  EXPECT_FALSE(readMarksSaved());  // ended on the spot, nothing saved
}

TEST_F(Lifecycle, InputDuringAHandlerWaitsAndTimerTicksAreDropped) {
  start();
  std::vector<std::string> log;
  reader->run([&] {
    log.push_back("outer begins");
    EXPECT_TRUE(engine().busy());
    engine().dispatch(EventKind::Input, [&] {
      log.push_back("input 1");
      engine().dispatch(EventKind::Input, [&] { log.push_back("input 3, queued by input 1"); });
    });
    engine().dispatch(EventKind::Timer, [&] { log.push_back("timer"); });
    engine().dispatch(EventKind::Input, [&] { log.push_back("input 2"); });
    log.push_back("outer ends");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "outer ends", "input 1", "input 2",
                                           "input 3, queued by input 1"}));
  EXPECT_FALSE(engine().busy());
  // A timer tick between handlers is delivered.
  bool ticked = false;
  engine().dispatch(EventKind::Timer, [&] { ticked = true; });
  EXPECT_TRUE(ticked);
}

TEST_F(Lifecycle, InputQueuedBeforeTheEndIsDropped) {
  start();
  bool late = false;
  reader->run([&] {
    engine().dispatch(EventKind::Input, [&] { late = true; });
    engine().EndProgram();
  });
  EXPECT_TRUE(engine().ended());
  EXPECT_FALSE(late);
}

TEST_F(Lifecycle, TheEndIsAnnouncedOnceWithTheExitCode) {
  start();
  std::vector<int> codes;
  engine().onProgramEnd = [&](int code) { codes.push_back(code); };
  reader->run([this] { engine().RuntimeErrorReport(RuntimeError(err::Subscript)); });
  reader->run([this] { engine().EndProgram(); });
  EXPECT_EQ(codes, std::vector<int>{1});
}

}  // namespace
}  // namespace tova
