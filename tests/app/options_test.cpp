// The command line: the story folder given as FOLDER, the text hook's
// destination, and the toolkit's Japanese button texts.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "app/TextOutputs.h"
#include "platform/qt/QtServices.h"

namespace tova::app {
namespace {

namespace fs = std::filesystem;

class StoryFolder : public ::testing::Test {
 protected:
  StoryFolder() {
    root = fs::temp_directory_path() / ("tova-options-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~StoryFolder() override { fs::remove_all(root); }
  void scenarioAt(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "sn\r\n";
  }
  fs::path root;
};

TEST_F(StoryFolder, TheFolderHoldingTovaDataOrTovaDataItself) {
  scenarioAt(root / "story" / "tova_data" / "tovalune.dat");
  scenarioAt(root / "windows" / "TOVA_DATA" / "TOVALUNE.DAT");  // copied from Windows
  struct Case {
    fs::path given;
    fs::path root;
  } cases[] = {
      {root / "story", root / "story"},
      {root / "story" / "tova_data", root / "story"},
      {root / "story" / "tova_data" / "", root / "story"},
      {root / "windows", root / "windows"},
      {root / "windows" / "TOVA_DATA", root / "windows"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto got = storyRoot(c.given.string(), error);
    ASSERT_TRUE(got) << c.given << ": " << error;
    EXPECT_EQ(fs::path(*got), c.root) << c.given;
  }
}

TEST_F(StoryFolder, AFolderWithoutAStoryIsToldWhatWasExpected) {
  fs::create_directories(root / "empty");
  scenarioAt(root / "loose" / "tovalune.dat");  // not in a tova_data folder
  for (const fs::path& given : {root / "empty", root / "loose"}) {
    std::string error, words;
    EXPECT_FALSE(storyRoot(given.string(), error, &words)) << given;
    EXPECT_NE(error.find((given / "tova_data/tovalune.dat").string()), std::string::npos) << error;
    EXPECT_NE(words.find("物語がありません"), std::string::npos) << words;
  }
  // A folder that is not there is said to be missing, in either language.
  std::string error, words;
  EXPECT_FALSE(storyRoot((root / "missing").string(), error, &words));
  EXPECT_EQ(error, "folder not found: " + (root / "missing").string());
  EXPECT_EQ(words, "フォルダが見つかりません：" + (root / "missing").string());
}

TEST(CommandLine, FolderAndTextOut) {
  Options o = parseOptions({"tovalune", "--text-out", "-", "/stories/one"});
  EXPECT_EQ(o.folder, "/stories/one");
  EXPECT_EQ(o.textOut, "-");
  o = parseOptions({"tovalune"});
  EXPECT_TRUE(o.folder.empty());
  EXPECT_TRUE(o.textOut.empty());
  std::string error;
  EXPECT_FALSE(makeTextOut("", error));
  EXPECT_TRUE(makeTextOut("clipboard", error));
  EXPECT_FALSE(makeTextOut("/no/such/folder/text.txt", error));
  EXPECT_NE(error.find("/no/such/folder/text.txt"), std::string::npos);
}

TEST(CommandLine, TheTextFileGetsOneUtf8LinePerRow) {
  const fs::path file = fs::temp_directory_path() / ("tova-text-" + std::to_string(::getpid()) + ".txt");
  fs::remove(file);
  {
    std::string error;
    auto out = makeTextOut(file.string(), error);
    ASSERT_TRUE(out) << error;
    out->line(u"灯台の町");
    out->sentence(u"ignored here");
    out->line(u"1．はじめから読む");
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "灯台の町\n1．はじめから読む\n");
  fs::remove(file);
}

// Hostile destinations of the text: a FIFO nobody reads is refused at once
// with a message (never a reader held in open()), a full device takes the
// lines without ending anything, and a FIFO whose tool stops reading costs
// lines, never the reader's pace.
TEST(CommandLine, TheTextOutNeverHoldsTheReader) {
  const fs::path fifo = fs::temp_directory_path() / ("tova-fifo-" + std::to_string(::getpid()));
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(makeTextOut(fifo.string(), error));
  EXPECT_NE(error.find(fifo.string()), std::string::npos) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // A tool that opened the FIFO and never reads: the pipe fills, the lines
  // beyond it are dropped.
  const int tool = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(tool, 0);
  error.clear();
  auto out = makeTextOut(fifo.string(), error);
  ASSERT_TRUE(out) << error;
  for (int i = 0; i < 20000; ++i) out->line(u"一行の文をここに書く。");
  out.reset();
  ::close(tool);
  fs::remove(fifo);

  error.clear();
  auto full = makeTextOut("/dev/full", error);
  ASSERT_TRUE(full) << error;
  for (int i = 0; i < 3; ++i) full->line(u"入らない行");
}

TEST(JapaneseButtons, MessageBoxesAnswerInJapanese) {
  ASSERT_TRUE(qtp::useJapaneseToolkitTexts()) << "the toolkit's Japanese translation is not installed";
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
  EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
}

}  // namespace
}  // namespace tova::app
