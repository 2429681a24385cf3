// The reader's comforts beyond the original: the settings kept between runs
// (speed, screen mode, zoom, the auto mode's pause and the 設定 switches), the
// quick save and load, the history of lines, the signs over the screen (mode
// label, waiting sign) and the Ctrl skip over unread text.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "core/Engine.h"
#include "core/TextOut.h"
#include "platform/qt/ImageSurface.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

namespace fs = std::filesystem;

class Comforts : public ::testing::Test {
 public:
  // A reader on `body`, with its settings in `settingsFile` when given.
  Reader& open(const std::vector<std::string>& body, const fs::path& settingsFile = {}) {
    reader.reset();
    folder.writeScenario(scenario(body));
    reader = std::make_unique<Reader>(folder);
    if (!settingsFile.empty()) {
      eng().settings = Settings(settingsFile.string());
      eng().settings.load();
    }
    reader->start();
    return *reader;
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  fake::FakeWindow& window() { return reader->pf.window; }
  void choose(const char* item) {
    reader->pf.clock.now += 100;
    reader->run([this, item] { eng().MenuClick(eng().menus[item]); });
  }
  void tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      reader->pf.clock.now += 100;
      eng().dispatch(EventKind::Timer, [this] { eng().Timer1_Timer(); });
    }
  }
  void readToPage(int32 page) {
    for (int i = 0; i < 100 && st().PageNo < page; ++i) reader->click();
    ASSERT_EQ(st().PageNo, page);
  }
  std::vector<std::u16string> openHistory() {
    const std::size_t before = reader->pf.dialogs.histories.size();
    reader->key(vk::H);
    EXPECT_EQ(reader->pf.dialogs.histories.size(), before + 1);
    return reader->pf.dialogs.histories.empty() ? std::vector<std::u16string>{}
                                                : reader->pf.dialogs.histories.back();
  }
  int32 lineOf(const std::u16string& text) {
    for (int32 i = 1; i < 25000; ++i)
      if (st().ScriptLines(i) == text) return i;
    ADD_FAILURE() << "no such line";
    return 0;
  }
  fs::path quick(const char* ext) { return folder.data() / (std::string("qsave") + ext); }
  DataFolder folder;
  DataFolder config;  // a folder of its own for the settings file
  std::unique_ptr<Reader> reader;
};

// --- the settings kept between runs ----------------------------------------------------

TEST_F(Comforts, EveryChoiceOfTheSettingsMenuComesBackAtTheNextStart) {
  const fs::path file = config.root() / "settings.conf";
  open(pages(5), file);
  window().zoomLargest = 3;
  reader->run([this] { eng().MarkZoom(); });
  readToPage(2);
  for (const char* item : {"HighSpeed", "Zengamen800600", "AutoPauseLong", "Zoom2", "WaitMark", "SkipUnread", "ModeLabel"})
    choose(item);
  const std::string written = readRaw(file);
  for (const char* line : {"speed=fast\n", "screen_mode=800\n", "auto_read_base_ms=2000\n", "zoom=2\n", "wait_mark=1\n",
                           "skip_unread=1\n", "mode_label=0\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;

  open(pages(5), file);
  const std::pair<const char*, bool> marks[] = {
      {"HighSpeed", true},      {"NomalSpeed", false},  {"Zengamen800600", true}, {"NomalGamen", false},
      {"AutoPauseLong", true},  {"AutoPauseNormal", false}, {"WaitMark", true},   {"SkipUnread", true},
      {"ModeLabel", false},
  };
  for (const auto& [item, checked] : marks) EXPECT_EQ(eng().menus[item].checked(), checked) << item;
  EXPECT_EQ(st().FastText, 1);
  EXPECT_EQ(window().state, WindowState::Maximized);
  EXPECT_EQ(window().displayWidth(), 800);
  EXPECT_EQ(eng().settings.getInt("auto_read_base_ms", 0, 0, 60000), 2000);
  EXPECT_EQ(eng().settings.getInt("auto_read_letter_ms", 0, 0, 1000), 100);
  // The zoom the program took from the file at its start is the one marked.
  window().zoomLargest = 3;
  window().zoomNow = 2;
  reader->run([this] { eng().MarkZoom(); });
  EXPECT_TRUE(eng().menus["Zoom2"].checked());

  // A return to the title keeps the chosen speed.
  reader->pf.dialogs.answers.push_back(MsgResult::Yes);
  choose("BackTitle");
  eng().dispatch(EventKind::Timer, [this] { eng().Timer2_Timer(); });
  EXPECT_TRUE(eng().menus["HighSpeed"].checked());
  EXPECT_EQ(st().FastText, 1);

  // Back to the normal window and normal speed: remembered too.
  choose("NomalGamen");
  choose("NomalSpeed");
  open(pages(5), file);
  EXPECT_EQ(window().state, WindowState::Normal);
  EXPECT_TRUE(eng().menus["NomalGamen"].checked());
  EXPECT_EQ(st().FastText, 0);
}

TEST_F(Comforts, AStartWithoutSettingsLooksAsTheOriginalAndBadValuesFallBack) {
  const fs::path file = config.root() / "settings.conf";
  config.writeBytes("settings.conf", "speed=warp\nscreen_mode=999\nauto_read_base_ms=lots\nwait_mark=7\n");
  fs::rename(config.data() / "settings.conf", file);
  open(pages(3), file);
  EXPECT_TRUE(eng().menus["NomalSpeed"].checked());
  EXPECT_TRUE(eng().menus["NomalGamen"].checked());
  EXPECT_EQ(window().state, WindowState::Normal);
  EXPECT_TRUE(eng().menus["AutoPauseNormal"].checked());
  EXPECT_FALSE(eng().menus["WaitMark"].checked());  // the original's look
  EXPECT_TRUE(eng().menus["ModeLabel"].checked());
  EXPECT_FALSE(eng().menus["SkipUnread"].checked());
}

TEST_F(Comforts, AZoomTheScreenCannotHoldIsDisabledAndRefused) {
  open(pages(3));
  window().zoomLargest = 2;
  reader->run([this] { eng().MarkZoom(); });
  EXPECT_TRUE(eng().menus["Zoom2"].enabled());
  EXPECT_FALSE(eng().menus["Zoom3"].enabled());
  reader->run([this] { eng().Zoom_Click(3); });
  EXPECT_EQ(window().zoomNow, 1);
  choose("Zoom2");
  EXPECT_EQ(window().zoomNow, 2);
  EXPECT_TRUE(eng().menus["Zoom2"].checked());
  EXPECT_FALSE(eng().menus["Zoom1"].checked());
  EXPECT_EQ(eng().settings.getInt("zoom", 0, 0, 3), 2);
}

// --- quick save and quick load ----------------------------------------------------------

TEST_F(Comforts, QuickSaveThenReadOnThenQuickLoadComesBackToThePage) {
  open(pages(6));
  readToPage(3);
  reader->key(vk::F5);
  ASSERT_TRUE(fs::exists(quick(".dat")));
  ASSERT_TRUE(fs::exists(quick(".bmp")));
  EXPECT_EQ(eng().overlay().notice, u"クイックセーブしました");
  // The notice goes after a moment.
  tick(30);
  EXPECT_TRUE(eng().overlay().notice.empty());
  // The ten slots are not touched.
  for (int n = 1; n <= 10; ++n) EXPECT_FALSE(fs::exists(folder.data() / ("save" + std::to_string(n) + ".dat")));

  readToPage(5);
  reader->drawn();
  reader->pf.dialogs.answers.push_back(MsgResult::Yes);
  reader->key(vk::F9);
  ASSERT_FALSE(reader->pf.dialogs.shown.empty());
  EXPECT_EQ(reader->pf.dialogs.shown.back().title, u"クイックロード");
  EXPECT_EQ(st().PageNo, 3);
  EXPECT_EQ(reader->drawn(), u"3一。\n");
}

TEST_F(Comforts, ARowLeftOpenByAQuickLoadIsToldAloneAndThePageAgainAfterIt) {
  // Rows a click stops in the middle of ("3一。3二"): the text hook tells a
  // row once it is whole. A load that leaves such a row tells it as it was
  // shown, on a line of its own, not glued to the loaded page's first row.
  struct Lines : TextOut {
    void line(const std::u16string& t) override { rows.push_back(t); }
    void sentence(const std::u16string&) override {}
    std::vector<std::u16string> rows;
  } out;
  std::vector<std::string> body = {":dn"};
  for (int p = 1; p <= 4; ++p) {
    body.push_back(std::to_string(p) + "一。" + std::to_string(p) + "二");
    body.push_back(std::to_string(p) + "三。@");
  }
  body.push_back(":e");
  open(body);
  eng().textOut = &out;
  readToPage(2);
  reader->key(vk::F5);
  readToPage(3);  // page 3 stands after "3一。", its row open
  reader->pf.dialogs.answers.push_back(MsgResult::Yes);
  reader->key(vk::F9);
  ASSERT_EQ(st().PageNo, 2);
  reader->click();  // page 2 read on to its end
  const auto open = std::find(out.rows.begin(), out.rows.end(), u"3一。");
  ASSERT_NE(open, out.rows.end()) << "the open row was not told alone";
  const std::vector<std::u16string> after(open, out.rows.end());
  EXPECT_EQ(after, (std::vector<std::u16string>{u"3一。", u"2一。2二", u"2三。"}));
}

TEST_F(Comforts, QuickLoadAnsweredNoChangesNothing) {
  open(pages(6));
  readToPage(2);
  reader->key(vk::F5);
  readToPage(4);
  const int32 line = st().LineNo;
  reader->pf.dialogs.answers.push_back(MsgResult::No);
  reader->key(vk::F9);
  EXPECT_EQ(st().PageNo, 4);
  EXPECT_EQ(st().LineNo, line);
}

TEST_F(Comforts, QuickSaveAndLoadAreRefusedWhereBookmarksAreAndSayWhy) {
  struct Case {
    const char* where;
    std::function<void(Comforts&)> reach;
    std::u16string why;
  };
  const Case cases[] = {
      {"page 1", [](Comforts&) {}, u"最初のページ"},
      {"read-back",
       [](Comforts& t) {
         t.readToPage(3);
         t.reader->key(vk::Subtract);
         EXPECT_EQ(t.st().ReplayMode, 1);
       },
       u"読み返し"},
      {"the title", [](Comforts& t) { t.st().RestrictedMode = 1; }, u"タイトル"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    open(pages(6));
    c.reach(*this);
    reader->key(vk::F5);
    EXPECT_FALSE(fs::exists(quick(".dat")));
    EXPECT_NE(eng().overlay().notice.find(u"クイックセーブできません"), std::u16string::npos);
    EXPECT_NE(eng().overlay().notice.find(c.why), std::u16string::npos);
    reader->key(vk::F9);
    EXPECT_NE(eng().overlay().notice.find(u"クイックロードできません"), std::u16string::npos);
    EXPECT_TRUE(reader->pf.dialogs.shown.empty());
  }
  // Nothing saved yet: said so, and no question.
  open(pages(6));
  readToPage(2);
  reader->key(vk::F9);
  EXPECT_EQ(eng().overlay().notice, u"クイックセーブがありません");
  EXPECT_TRUE(reader->pf.dialogs.shown.empty());
}

TEST_F(Comforts, ADamagedQuickSaveIsRefusedNamingItAndTheReaderGoesOn) {
  open(pages(6));
  readToPage(2);
  reader->key(vk::F5);
  folder.writeBytes("qsave.dat", "not a bookmark");
  readToPage(3);
  reader->key(vk::F9);
  ASSERT_FALSE(reader->pf.dialogs.shown.empty());
  EXPECT_NE(reader->pf.dialogs.shown.back().text.find(u"クイックセーブ を読み込めませんでした"), std::u16string::npos);
  EXPECT_EQ(st().PageNo, 3);
  EXPECT_FALSE(eng().ended());
}

// --- the history of lines -----------------------------------------------------------------

TEST_F(Comforts, TheHistoryHoldsEveryRowReadInOrderWithPagesApart) {
  open(pages(4));
  readToPage(3);
  const std::vector<std::u16string> want = {u"1一。", u"1二", u"", u"2一。", u"2二", u"", u"3一。"};
  EXPECT_EQ(openHistory(), want);
  // Read-back shows old pages again but adds nothing; the history opens
  // from read-back too.
  reader->key(vk::Subtract);
  reader->key(vk::Subtract);
  ASSERT_EQ(st().ReplayMode, 1);
  EXPECT_EQ(openHistory(), want);
  reader->key(vk::Return);  // back to the current page
  reader->click();
  std::vector<std::u16string> more = want;
  more.push_back(u"3二");
  EXPECT_EQ(openHistory(), more);
}

TEST_F(Comforts, TheHistoryOpensWhileChoicesWaitAndFromTheMenuAndShiftWheel) {
  open({":dn", "問い。", ":hf2,はい,1,いいえ,2", "一。", "二。", ":e"});
  reader->click();
  ASSERT_GT(st().ChoiceCount, 0);
  const auto lines = openHistory();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), u"問い。");
  EXPECT_GT(st().ChoiceCount, 0);  // still waiting
  choose("History");
  reader->pf.keyboard.down.insert(vk::Shift);
  reader->run([this] { eng().Picture1_Wheel(1); });
  reader->pf.keyboard.down.erase(vk::Shift);
  EXPECT_EQ(reader->pf.dialogs.histories.size(), 3u);
  EXPECT_EQ(st().ReplayMode, 0);  // the wheel with Shift did not page back
}

TEST_F(Comforts, AfterALoadTheHistoryHasTheEarlierPagesAsReadBackKeepsThem) {
  // A choice on page 2 decides what page 2 says: the history after the load
  // replays the branch the bookmark froze.
  const std::vector<std::string> body = {":dn",      "始め。@", ":hf2,右,1,左,3", "右の頁。@", ":g2",
                                         "左の頁。@", "三頁目。", "続き。",         ":e"};
  open(body);
  reader->click();  // the choice list
  ASSERT_GT(st().ChoiceCount, 0);
  st().MouseY = st().ChoiceTop + st().ChoiceLineHeight * 1.5f;  // the second choice
  reader->click();
  reader->click();
  ASSERT_EQ(st().PageNo, 3);
  reader->key(vk::F5);
  ASSERT_TRUE(fs::exists(quick(".dat")));

  // A new reader reads page 1 and stands at the choice, then loads.
  open(body);
  reader->click();
  ASSERT_EQ(st().PageNo, 2);
  reader->pf.dialogs.answers.push_back(MsgResult::Yes);
  reader->key(vk::F9);
  ASSERT_EQ(st().PageNo, 3);
  const std::vector<std::u16string> lines = openHistory();
  const auto at = [&](const std::u16string& row) { return std::find(lines.begin(), lines.end(), row) - lines.begin(); };
  // What this reader read itself, then the bookmark's pages 1 and 2, then
  // the loaded page as far as it is shown.
  ASSERT_LT(at(u"左の頁。"), static_cast<long>(lines.size())) << "the frozen branch's page";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"右の頁。"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"始め。"), 2);  // read here, and the bookmark's page 1
  EXPECT_LT(at(u"始め。"), at(u"左の頁。"));
  EXPECT_EQ(lines.back(), u"三頁目。");
  // The load showed only its page, and stands where a load stands.
  EXPECT_EQ(st().ReplayMode, 0);
  EXPECT_EQ(st().LineNo, lineOf(u"三頁目。"));
}

// --- the signs over the screen ------------------------------------------------------------

TEST_F(Comforts, TheWaitingSignFollowsTheLastLetterOnlyWhereTheReaderWaitsInAPage) {
  const std::vector<std::string> body = {":dn", "一。", "二三。四五。", "六。@", "七。", ":hf1,はい,1", "八。", ":e"};
  open(body);
  EXPECT_FALSE(eng().overlay().waitMark);  // off by default
  choose("WaitMark");
  reader->click();
  ASSERT_TRUE(eng().overlay().waitMark);
  const float firstX = eng().overlay().markX;
  EXPECT_GT(firstX, 0.f);
  const QImage withSign = dynamic_cast<qtp::ImageSurface&>(*eng().Picture1).shown().copy();
  reader->click();  // the second sentence of the row: the sign moves right
  ASSERT_TRUE(eng().overlay().waitMark);
  EXPECT_GT(eng().overlay().markX, firstX);
  // Hidden text, and a page end (its 》), and choices have no sign.
  reader->key(vk::Decimal);
  tick();
  EXPECT_FALSE(eng().overlay().waitMark);
  reader->key(vk::Decimal);
  tick();
  EXPECT_TRUE(eng().overlay().waitMark);
  reader->click();
  EXPECT_FALSE(eng().overlay().waitMark);
  reader->click();
  reader->click();
  ASSERT_GT(st().ChoiceCount, 0);
  EXPECT_FALSE(eng().overlay().waitMark);
  // The same screen with the sign off: the sign is never on the surface.
  open(body);
  reader->click();
  EXPECT_FALSE(eng().overlay().waitMark);
  EXPECT_TRUE(dynamic_cast<qtp::ImageSurface&>(*eng().Picture1).shown() == withSign);
}

TEST_F(Comforts, TheModeLabelSaysAutoAndSkipWhileTheyRunAndCanBeSwitchedOff) {
  open(pages(30));
  reader->click();
  reader->key(vk::A);
  EXPECT_EQ(eng().overlay().mode, u"オート");
  EXPECT_EQ(window().overlay.mode, u"オート");  // the window was told
  reader->click();
  EXPECT_TRUE(eng().overlay().mode.empty());

  // While the Ctrl skip draws its pages the window shows "スキップ".
  for (int32 i = 1; i < 40; ++i) st().ReadMarks(i) = 1;
  std::vector<std::u16string> seen;
  eng().onLetter = [&](const std::u16string&, int) { seen.push_back(window().overlay.mode); };
  reader->pf.clock.now += 200;
  reader->pf.keyboard.down.insert(vk::Control);
  reader->run([this] { eng().Picture1_KeyDown(vk::Control, 2); });
  reader->pf.keyboard.down.erase(vk::Control);
  EXPECT_NE(std::find(seen.begin(), seen.end(), u"スキップ"), seen.end());
  EXPECT_TRUE(window().overlay.mode.empty());

  choose("ModeLabel");
  reader->key(vk::A);
  EXPECT_TRUE(eng().autoRead());
  EXPECT_TRUE(eng().overlay().mode.empty());
}

// --- the bookmark screen's previews ---------------------------------------------------------

TEST_F(Comforts, APreviewOfTheRowUnderThePointerShowsBesideTheListNeverOnTheScreen) {
  open(pages(6));
  readToPage(3);
  reader->run([this] { eng().SaveSlotFiles(2); });
  ASSERT_TRUE(fs::exists(folder.data() / "save2.bmp"));
  reader->run([this] { eng().load_Click(); });
  ASSERT_TRUE(eng().Picture5->visible());
  auto& screen = dynamic_cast<qtp::ImageSurface&>(*eng().Picture5);
  auto moveTo = [&](float x, float y) { reader->run([&] { eng().Picture5_MouseMove(0, 0, x, y); }); };
  moveTo(100, 69 * 2.5f);  // row 3: empty
  EXPECT_FALSE(eng().overlay().preview);
  const QImage without = screen.shown().copy();
  moveTo(100, 69 * 1.5f);  // row 2: slot 2
  ASSERT_TRUE(eng().overlay().preview);
  EXPECT_EQ(window().overlay.preview, eng().overlay().preview);
  // Beside the list's text, inside the screen.
  EXPECT_GT(eng().overlay().previewX, 400.f);
  EXPECT_LE(eng().overlay().previewX + eng().overlay().previewWidth, 520.f);
  EXPECT_EQ(eng().overlay().preview->width(), QImage(QString::fromStdString((folder.data() / "save2.bmp").string())).width());
  // The screen's own picture differs only by the row's highlight: the
  // preview is not drawn on it.
  moveTo(100, 69 * 2.5f);
  EXPECT_FALSE(eng().overlay().preview);
  EXPECT_TRUE(screen.shown() == without);
  moveTo(480, 150);  // the ribbon
  EXPECT_FALSE(eng().overlay().preview);
  moveTo(100, 69 * 1.5f);
  reader->run([this] { eng().Picture5_MouseDown(2, 0, 100, 69 * 1.5f); });  // the right button closes it
  EXPECT_FALSE(eng().Picture5->visible());
  EXPECT_FALSE(eng().overlay().preview);
  // Switched off in 設定: none.
  choose("SlotPreview");
  reader->run([this] { eng().load_Click(); });
  moveTo(100, 69 * 1.5f);
  EXPECT_FALSE(eng().overlay().preview);
}

// --- the Ctrl skip over unread text ---------------------------------------------------------

TEST_F(Comforts, SkipUnreadLetsCtrlPassUnreadTextButAChoiceStillStopsIt) {
  std::vector<std::string> body = pages(20);
  body.insert(body.end() - 1, {"問い。", ":hf2,はい,1,いいえ,2", "後。"});
  auto skipWithCtrl = [&] {
    reader->pf.clock.now += 200;
    reader->pf.keyboard.down.insert(vk::Control);
    reader->run([this] { eng().Picture1_KeyDown(vk::Control, 2); });
    reader->pf.keyboard.down.erase(vk::Control);
  };
  open(body);
  reader->click();
  skipWithCtrl();  // nothing read ahead: the skip does not start
  EXPECT_EQ(st().PageNo, 1);
  choose("SkipUnread");
  skipWithCtrl();
  EXPECT_GT(st().ChoiceCount, 0);
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().LineNo, lineOf(u":hf2,はい,1,いいえ,2"));
  // The fast-forward of the menu still stops at unread text.
  open(body);
  reader->click();
  reader->run([this] { eng().SkipRead_Main(); });
  tick(5);
  EXPECT_EQ(st().SkipMode, 0);
  EXPECT_EQ(st().PageNo, 1);
}

}  // namespace
}  // namespace tova::test
