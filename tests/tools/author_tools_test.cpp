// The author's tools on the fake platform: author mode, the scenario chooser
// with its chapter prompt, the check window's pages, and the error report's
// lines for authors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "core/DataFiles.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// A scenario with three chapters and a header start line of `start`.
std::vector<std::string> chaptered(const std::string& start) {
  auto lines = scenario({":k一の章", "いち。", ":e", ":k二の章", "に。", ":e", ":k三の章", "さん。", ":e"});
  lines[6] = start;  // the start line of a header without resources
  return lines;
}

// An author-mode reader started in a folder without a scenario.
struct AuthorReader {
  DataFolder folder;
  std::unique_ptr<Reader> r;
  AuthorReader() {
    folder.writeScenario(chaptered("0"), "story.txt");
    r = std::make_unique<Reader>(folder);
    r->engine->EnterAuthorMode();
    r->start();
  }
  // Chooses story.txt in the dialog; `keys` are held in turn, one per look of
  // the prompt at the keyboard.
  void choose(std::vector<int> keys) {
    r->pf.dialogs.fileAnswers.push_back((folder.data() / "story.txt").string());
    std::size_t look = 1;
    r->pf.clock.onWait = [this, keys, look](std::uint32_t) mutable {
      r->pf.keyboard.down.clear();
      if (look < keys.size()) r->pf.keyboard.down.insert(keys[look++]);
    };
    if (!keys.empty()) r->pf.keyboard.down.insert(keys[0]);
    r->pf.clock.now += 1000;  // the author takes a moment in the dialog
    r->run([this] { r->engine->dosuru_Click(); });
    r->pf.clock.onWait = nullptr;
    r->pf.keyboard.down.clear();
  }
};

TEST(AuthorMode, ShowsTheMenuAndButtonAndStartsEmptyWithoutAScenario) {
  AuthorReader a;
  EXPECT_TRUE(a.r->engine->menus["dosuru"].visible());
  EXPECT_TRUE(a.r->engine->menus["dosuru"].enabled());
  EXPECT_TRUE(a.r->pf.window.checkVisible);
  EXPECT_FALSE(a.r->engine->ended());
  EXPECT_TRUE(a.r->pf.dialogs.shown.empty());
  EXPECT_EQ(a.r->st().ScenarioLoaded, 0);
}

TEST(AuthorMode, PlayersSeeNeither) {
  DataFolder folder;
  folder.writeScenario(scenario({"はじめ。", ":e"}));
  Reader r(folder);
  r.start();
  EXPECT_FALSE(r.engine->menus["dosuru"].visible());
  EXPECT_FALSE(r.pf.window.checkVisible);
}

TEST(Chooser, ChapterPromptStartsAfterTheChosenChapter) {
  AuthorReader a;
  a.choose({vk::Numpad0 + 2});
  EXPECT_EQ(a.r->st().ScenarioLoaded, 1);
  EXPECT_EQ(a.r->st().Pages(1).startLine, 1);
  EXPECT_EQ(a.r->drawn(), u"に。\n");
}

TEST(Chooser, DigitsAboveTheChapterCountDoNothingAndZeroIsTheTop) {
  AuthorReader a;
  a.choose({vk::Digit0 + 4, vk::Digit0 + 9, vk::Digit0 + 5, vk::Digit0});
  EXPECT_EQ(a.r->drawn(), u"いち。\n");
}

TEST(Chooser, AHeaderStartLineSkipsThePrompt) {
  AuthorReader a;
  a.folder.writeScenario(chaptered("4"), "story.txt");
  a.choose({});
  EXPECT_EQ(a.r->drawn(), u"に。\n");
}

TEST(Chooser, RefusesWhileAScenarioIsLoadedAndAfterAnEndWorksAgain) {
  AuthorReader a;
  a.choose({vk::Digit0 + 1});
  EXPECT_EQ(a.r->drawn(), u"いち。\n");
  a.r->pf.dialogs.fileAnswers.push_back("unused");
  a.r->run([&] { a.r->engine->dosuru_Click(); });
  EXPECT_EQ(a.r->pf.dialogs.fileAnswers.size(), 1u);  // no dialog shown
  a.r->click();  // reads ":e": the story has ended
  EXPECT_EQ(a.r->st().ScenarioLoaded, 0);
  a.r->pf.dialogs.fileAnswers.clear();
  a.choose({vk::Digit0 + 3});
  EXPECT_EQ(a.r->drawn(), u"さん。\n");
}

TEST(Chooser, IgnoresACancelAndAFileThatIsNoScenario) {
  AuthorReader a;
  a.r->pf.dialogs.fileAnswers.push_back(std::nullopt);
  a.r->run([&] { a.r->engine->dosuru_Click(); });
  a.folder.writeBytes("notes.txt", "hello\r\n");
  a.r->pf.dialogs.fileAnswers.push_back((a.folder.data() / "notes.txt").string());
  a.r->run([&] { a.r->engine->dosuru_Click(); });
  EXPECT_EQ(a.r->st().ScenarioLoaded, 0);
  EXPECT_FALSE(a.r->engine->ended());
}

// One folder's read marks never reach another's: the chosen story reads its
// own folder's Rech.dat, and the marks of the story read before go to its own.
TEST(Chooser, ReadsTheChosenFoldersMarksAndKeepsEachFoldersOwn) {
  namespace fs = std::filesystem;
  for (const bool storyBefore : {true, false}) {
    SCOPED_TRACE(storyBefore ? "after a story in tova_data" : "author mode without a default scenario");
    DataFolder folder;
    if (storyBefore) folder.writeScenario(scenario({"あ一。@", "あ二。@", "あ三。@", "あ四。", ":e"}));
    const fs::path other = folder.root() / "other";
    fs::create_directory(other);
    std::u16string text;
    for (const char* l : {"sn", "b", "b", "0", "0", "0", "0", "-", "-", "-", "-", "び一。@", "び二。@", "び三。@",
                          "び四。", ":e"})
      text += fromUtf8(l) + u"\r\n";
    std::ofstream(other / "story.txt", std::ios::binary) << encodeCp932(text);
    std::string marks(kMaxLines + 1, '\0');
    marks[1] = marks[10] = 1;  // B's line 1 read in an earlier run, and a line far on
    std::ofstream(other / "Rech.dat", std::ios::binary) << marks;

    Reader r(folder);
    r.engine->EnterAuthorMode();
    r.start();
    for (int i = 0; i < 10 && r.st().ScenarioLoaded == 1; ++i) r.click();  // story A to its end
    ASSERT_EQ(r.st().ScenarioLoaded, 0);
    r.pf.dialogs.fileAnswers.push_back((other / "story.txt").string());
    r.pf.clock.now += 1000;
    r.run([&] { r.engine->dosuru_Click(); });
    ASSERT_EQ(r.st().ScenarioLoaded, 1);
    EXPECT_EQ(r.st().ReadMarks(10), 1) << "B's own marks are read";
    EXPECT_EQ(r.st().ReadMarks(3), 0) << "A's marks are not B's";
    r.click();  // past B's first page end
    const std::string after = readRaw(other / "Rech.dat");
    ASSERT_EQ(after.size(), marks.size());
    EXPECT_EQ(after[1], 1);
    EXPECT_EQ(after[3], 0) << "a line of B never read";
    EXPECT_EQ(after[4], 0) << "a line of B never read";
    EXPECT_EQ(after[10], 1) << "B's earlier marks are kept";
    if (storyBefore) {
      const std::string a = readRaw(folder.data() / "Rech.dat");
      ASSERT_EQ(a.size(), marks.size());
      EXPECT_EQ(std::string(a.begin() + 1, a.begin() + 6), std::string("\1\1\1\1\1"));
      EXPECT_EQ(a[10], 0);
    }
  }
}

// A chosen file that cannot be a scenario whatever it holds: a box names it
// and says why, and the reader stays without a scenario.
TEST(Chooser, RefusesAFileTooLargeOrNotAFileWithAMessage) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*make)(const fs::path& file);
    const char16_t* why;
  } cases[] = {
      {"larger than the scenario limit",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "sn\r\n";
         fs::resize_file(f, sizeLimit(FileKind::Scenario) + 1);
       },
       u"より大きい"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, u"通常のファイルではありません"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, u"通常のファイルではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AuthorReader a;
    const fs::path file = a.folder.data() / "chosen.txt";
    c.make(file);
    a.r->pf.dialogs.fileAnswers.push_back(file.string());
    a.r->run([&] { a.r->engine->dosuru_Click(); });
    EXPECT_FALSE(a.r->engine->ended());
    EXPECT_EQ(a.r->st().ScenarioLoaded, 0);
    ASSERT_EQ(a.r->pf.dialogs.shown.size(), 1u);
    const std::u16string& box = a.r->pf.dialogs.shown[0].text;
    EXPECT_NE(box.find(fromUtf8(file.string())), std::u16string::npos) << toUtf8(box);
    EXPECT_NE(box.find(c.why), std::u16string::npos) << toUtf8(box);
    // The author can choose again at once.
    a.r->pf.dialogs.shown.clear();
    a.choose({vk::Digit0 + 2});
    EXPECT_EQ(a.r->drawn(), u"に。\n");
  }
}

TEST(CheckWindow, ShowsAndHidesAndPrintsTheChosenHundred) {
  DataFolder folder;
  folder.writeScenario(scenario({"はじめ。", ":e"}));
  Reader r(folder);
  r.start();
  bool shown = false;
  r.engine->Form2.onChange = [&](bool v) { shown = v; };
  r.run([&] { r.engine->Command4_Click(); });
  EXPECT_TRUE(shown);
  r.st().Vars(201) = 7;
  r.st().Vars(300) = -3;
  r.st().PictureNames(1) = u"bg.bmp";
  const auto rows = r.engine->CheckPageRows(2);
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0].substr(0, 17), u" 201 : 7    202 :");
  EXPECT_NE(rows[9].find(u" 300 :-3   "), std::u16string::npos);
  EXPECT_EQ(rows[10], u"");
  EXPECT_EQ(rows[11].substr(0, 15), u" 1 : bg.bmp    ");
  EXPECT_NE(rows[13].find(u"   10 : "), std::u16string::npos);
  for (const auto& row : rows) EXPECT_EQ(row.find(u" 301 "), std::u16string::npos);
  // Pressing the button prints on the window's surface.
  r.run([&] { r.engine->Command2_Click(2); });
  const Colour back = r.engine->Picture21->pixel(0, 0);
  bool printed = false;
  for (int x = 0; x < 200 && !printed; ++x)
    printed = r.engine->Picture21->pixel(x, 6) != back;
  EXPECT_TRUE(printed);
  r.run([&] { r.engine->Command1_Click(); });
  EXPECT_FALSE(shown);
}

// Starting anywhere (--start, --set, --page): at a label, at a file line, at
// the start of the page that holds a line, with flags set first.
struct StartCase {
  const char* name;
  const char* at;
  std::vector<std::pair<long, int32>> flags;
  const char* firstText;  // empty: the start is refused
};

class StartAnywhere : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAnywhere, ReadsFromThere) {
  const StartCase& c = GetParam();
  DataFolder folder;
  // Body lines 1..7 are file lines 12..18.
  folder.writeScenario(scenario({"一行目。", ":gc5", "ラベルの後。@", ":ag30,2", "旗なし。", "旗あり。", ":e"}));
  Reader r(folder);
  r.engine->StartAt = c.at;
  r.engine->StartFlags = c.flags;
  r.start();
  const std::string drawn = toUtf8(r.drawn());
  if (std::string(c.firstText).empty()) {
    EXPECT_TRUE(r.engine->ended());
    EXPECT_EQ(r.engine->exitCode(), 2);
    return;
  }
  EXPECT_FALSE(r.engine->ended());
  EXPECT_EQ(drawn.rfind(c.firstText, 0), 0u) << drawn;
}

INSTANTIATE_TEST_SUITE_P(
    Author, StartAnywhere,
    ::testing::Values(StartCase{"Label", "gc5", {}, "ラベルの後。"},
                      StartCase{"LabelAsWritten", ":gc5", {}, "ラベルの後。"},
                      StartCase{"FileLine", "14", {}, "ラベルの後。"},
                      StartCase{"PageOfALine", "page:16", {}, "旗なし。"},
                      StartCase{"PageOfALineWithAFlag", "page:17", {{30, 1}}, "旗あり。"},
                      StartCase{"MissingLabel", "gc9", {}, ""},
                      StartCase{"HeaderLine", "5", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Reload on save: a saved change is read again from the start of the page
// being read, flags kept; a save with errors shows the checker's findings
// and the story goes on as it was.
TEST(ReloadOnSave, GoesBackToThePageStartKeepingFlagsAndRefusesABrokenSave) {
  DataFolder folder;
  auto story = [](const std::string& second) {
    return scenario({":an30", "一ページ目。@", second, ":ag30,2", "旗なし。", "旗あり。", ":e"});
  };
  folder.writeScenario(story("二ページ目。"));
  Reader r(folder);
  r.engine->EnterAuthorMode();
  r.start();
  r.click();  // on to page 2
  r.drawn();
  ASSERT_NE(toUtf8(r.st().ScriptLines(3)).find("二ページ目。"), std::string::npos);
  auto ticks = [&] {
    for (int i = 0; i <= Engine::kWatchTicks; ++i) {
      r.pf.clock.now += 100;
      r.run([&] { r.engine->Timer1_Timer(); });
    }
  };
  ticks();  // the file as it is now is noted
  folder.writeScenario(story("書き直した二ページ目です。"));
  ticks();
  EXPECT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().PageNo, 2);
  EXPECT_EQ(toUtf8(r.drawn()).rfind("書き直した二ページ目です。", 0), 0u);
  EXPECT_EQ(r.st().Vars(30), 1);
  // A broken save: the findings, and nothing read again.
  folder.writeScenario(scenario({":an30", "一ページ目。@", "壊れた。", ":g0", ":e"}));
  ticks();
  EXPECT_FALSE(r.engine->ended());
  ASSERT_FALSE(r.pf.dialogs.shown.empty());
  EXPECT_NE(toUtf8(r.pf.dialogs.shown.back().text).find("of 0 lines"), std::string::npos);
  EXPECT_NE(toUtf8(r.st().ScriptLines(3)).find("書き直した"), std::string::npos);
}

// The author sets a flag in the check window: "FLAG=VALUE" with a flag of
// 1..800 and whole numbers, nothing else; the story then reads it.
TEST(CheckWindow, SetsAFlagTheAuthorTypes) {
  DataFolder folder;
  folder.writeScenario(scenario({"はじめ。", ":ag30,2", "旗なし。", "旗あり。", ":e"}));
  Reader r(folder);
  r.engine->EnterAuthorMode();
  r.start();
  r.run([&] { r.engine->Command4_Click(); });
  r.run([&] { r.engine->Command2_Click(0); });
  for (const char* refused : {"", "30", "abc=1", "0=1", "801=1", "30=", "30=1x", "=1", "30=99999999999"})
    EXPECT_FALSE(r.engine->SetFlagFromCheckWindow(refused)) << refused;
  EXPECT_EQ(r.st().Vars(30), 0);
  EXPECT_TRUE(r.engine->SetFlagFromCheckWindow("30=1"));
  EXPECT_TRUE(r.engine->SetFlagFromCheckWindow("800=-2"));
  EXPECT_EQ(r.st().Vars(30), 1);
  EXPECT_EQ(r.st().Vars(800), -2);
  r.drawn();
  r.click();
  EXPECT_EQ(toUtf8(r.drawn()).rfind("旗あり。", 0), 0u);
}

// A row wider than the screen is cut: the author hears of it at its line.
TEST(ErrorReport, WarnsOfARowWiderThanTheScreen) {
  DataFolder folder;
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "長";
  folder.writeScenario(scenario({"短い行。", wide + "。", ":e"}));
  Reader r(folder);
  std::vector<std::pair<long, std::string>> warnings;
  r.engine->onAuthorWarning = [&](const std::string& m, bool) { warnings.emplace_back(r.st().LineNo, m); };
  r.start();
  r.click();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].first, 2);
  EXPECT_NE(warnings[0].second.find("wider than the screen"), std::string::npos);
}

// Every flag can be reached and none is cut: the arrows go round all eight
// hundreds, and the tenth column of each row lies inside the window.
TEST(CheckWindow, ReachesEveryFlagAndCutsNone) {
  DataFolder folder;
  folder.writeScenario(scenario({"はじめ。", ":e"}));
  Reader r(folder);
  r.start();
  Surface& out = *r.engine->Picture21;
  const int width = out.pixelWidth();
  // The rightmost ink of the first row.
  auto inkRight = [&] {
    const Colour back = out.pixel(0, 0);
    int right = -1;
    for (int y = 0; y < 14; ++y)
      for (int x = width * 8 / 10; x < width; ++x)
        if (out.pixel(x, y) != back) right = std::max(right, x);
    return right;
  };
  r.run([&] { r.engine->Command2_Click(0); });
  const int right = inkRight();
  EXPECT_GE(right, width * 9 / 10) << "the tenth flag of the row is not drawn";
  EXPECT_LT(right, width);
  r.run([&] { r.engine->CheckPageStep(-1); });
  EXPECT_EQ(r.engine->CheckPageShown, 7);  // flags 701..800
  r.run([&] { r.engine->CheckPageStep(1); });
  EXPECT_EQ(r.engine->CheckPageShown, 0);
  for (int step = 1; step <= 7; ++step) r.run([&] { r.engine->CheckPageStep(1); });
  EXPECT_EQ(r.engine->CheckPageShown, 7);
}

TEST(ErrorReport, NamesTheFileLineTextAndTheNearestPictureName) {
  DataFolder folder;
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  folder.writePicture("bg_night.bmp", picture, "BMP");
  folder.writeScenario(scenario({"はじめ。", ":pc1,bg_nite.bmp", ":e"}));
  Reader r(folder);
  r.start();
  r.click();
  ASSERT_TRUE(r.engine->ended());
  ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
  const std::string box = toUtf8(r.pf.dialogs.shown[0].text);
  EXPECT_EQ(box.rfind("実行時エラー '53'\r\nエラー詳細と共に", 0), 0u) << box;
  const std::string file = std::filesystem::canonical(folder.data() / "tovalune.dat").string();
  EXPECT_NE(box.find(file + ":13\r\n:pc1,bg_nite.bmp\r\n"), std::string::npos) << box;
  // In the box's own language: no English beside the Japanese.
  EXPECT_NE(box.find("「bg_nite.bmp」がデータフォルダにありません（「bg_night.bmp」のことですか？）"), std::string::npos) << box;
  EXPECT_EQ(box.find("did you mean"), std::string::npos) << box;
  // The whole path, so that an editor started anywhere finds the line.
  EXPECT_EQ(r.engine->LastErrorLine.rfind(file + ":13: error: run-time error 53, ", 0), 0u)
      << r.engine->LastErrorLine;
}

// Errors of the file itself, found while loading, and a story that runs past
// its end: each names its file line (header counted) as "path:line: error:",
// on standard error and in the box.
struct PlacedError {
  const char* name;
  std::vector<std::string> lines;
  long line;
  const char* says;  // in the standard-error line
};

class ErrorPlaces : public ::testing::TestWithParam<PlacedError> {};

TEST_P(ErrorPlaces, NameTheFileLineInTheFormEditorsJumpTo) {
  const PlacedError& c = GetParam();
  DataFolder folder;
  folder.writeScenario(c.lines);
  Reader r(folder);
  r.start();
  for (int i = 0; i < 20 && !r.engine->ended(); ++i) r.click();
  ASSERT_TRUE(r.engine->ended());
  const std::string file = std::filesystem::canonical(folder.data() / "tovalune.dat").string();
  const std::string place = file + ":" + std::to_string(c.line) + ": error: ";
  const std::string& line = r.engine->LastErrorLine;
  EXPECT_EQ(line.rfind(place, 0), 0u) << line;
  EXPECT_NE(line.find(c.says), std::string::npos) << line;
  EXPECT_EQ(r.engine->LastErrorFileLine, c.line);
  ASSERT_FALSE(r.pf.dialogs.shown.empty());
  const std::string box = toUtf8(r.pf.dialogs.shown.back().text);
  EXPECT_NE(box.find(file + ":" + std::to_string(c.line)), std::string::npos) << box;
}

std::vector<std::string> withHeaderLine(std::size_t at, const std::string& text) {
  auto lines = scenario({"はじめ。", ":e"});
  lines[at] = text;
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Loader, ErrorPlaces,
    ::testing::Values(
        PlacedError{"CountNotANumber", withHeaderLine(3, "x"), 4, "run-time error 13"},
        PlacedError{"StartLineNotANumber", withHeaderLine(6, "abc"), 7, "should be a number, not \"abc\""},
        PlacedError{"HeaderEndsEarly", {"sn", "title", "author", "0", "0"}, 5, "run-time error 62"},
        PlacedError{"MissingPicture", scenario({"はじめ。", ":e"}, {"none.bmp"}), 7, "run-time error 53"},
        PlacedError{"LabelOutOfRange", scenario({":gc900", "はじめ。", ":e"}), 12, "label 900 is outside 0..800"},
        PlacedError{"LabelNotANumber", scenario({":gcx", "はじめ。", ":e"}), 12, "run-time error 13"},
        PlacedError{"DuplicateLabel", scenario({":gc5", "はじめ。", ":GC5", ":e"}), 14,
                    "label 5 is defined twice (first on line 12)"},
        PlacedError{"RunsPastTheEnd", scenario({"", "はじめ。", "おわり。", "", ""}), 14,
                    "the story ran past its last line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorReport, ShortensALongLine) {
  const std::string longLine = ":f" + std::string(100, 'x');
  DataFolder folder;
  folder.writeScenario(scenario({longLine, ":e"}));
  Reader r(folder);
  r.start();
  ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
  const std::string box = toUtf8(r.pf.dialogs.shown[0].text);
  EXPECT_NE(box.find(":f" + std::string(58, 'x') + "…"), std::string::npos) << box;
  EXPECT_EQ(box.find(std::string(59, 'x')), std::string::npos) << box;
}

}  // namespace
}  // namespace tova::test
