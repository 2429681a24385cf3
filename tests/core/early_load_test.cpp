// The scenario and its header's pictures read ahead on a thread while the
// window is made: the story starts from them exactly as from its own read,
// takes nothing that changed since, and leaves every bad file to its own
// load to report.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "core/EarlyLoad.h"
#include "core/TextCodec.h"
#include "platform/qt/QtGraphics.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;
using Lines = std::vector<std::string>;

QImage solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(rgb);
  return img;
}

// A story of one header picture, 40 pixels wide.
void writeStory(DataFolder& folder, const Lines& body) {
  folder.writePicture("p1.bmp", solid(40, 30, qRgb(255, 0, 0)), "BMP");
  folder.writeScenario(test::scenario(body, {"p1.bmp"}));
}

// The reader's own decoder, with the paths it was asked for and the
// pictures it gave.
struct CountingDecoder {
  std::vector<std::string> paths;
  std::vector<PicturePtr> pictures;
  EarlyLoad::Decoder decoder() {
    return [this](const std::string& path) {
      paths.push_back(path);
      PicturePtr p = qtp::QtGraphics::decodePicture(path);
      pictures.push_back(p);
      return p;
    };
  }
};

// The story started as the reader starts it: read ahead (and allowed to
// decode) first.
void startReadAhead(Reader& r, EarlyLoad& early, EarlyLoad::Decoder decoder) {
  early.start(storyScenarioPath(), std::move(decoder));
  early.allowDecoding();
  r.engine->earlyLoad = &early;
  r.start();
}

TEST(EarlyLoad, TheStartTakesTheLinesAndPicturesReadAhead) {
  DataFolder folder;
  folder.writePicture("p1.bmp", solid(40, 30, qRgb(255, 0, 0)), "BMP");
  folder.writePicture("p2.jpg", solid(20, 10, qRgb(0, 0, 255)), "JPEG");
  folder.writeScenario(test::scenario({"最初の行。", ":k第一章", "本文。"}, {"p1.bmp", "P2.JPG"}, {"m.mid"}, {"w.wav"}));
  Reader r(folder);
  CountingDecoder counting;
  EarlyLoad early;
  startReadAhead(r, early, counting.decoder());
  ASSERT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().ScriptLines(1), u"最初の行。");
  EXPECT_EQ(r.st().ScriptLines(3), u"本文。");
  // Each header picture was decoded once, on the thread (the name written
  // in another case found as the loader finds it), and the slots hold those
  // very pictures.
  ASSERT_EQ(counting.paths.size(), 2u);
  EXPECT_EQ(counting.paths[0], (folder.data() / "p1.bmp").string());
  EXPECT_EQ(counting.paths[1], (folder.data() / "p2.jpg").string());
  EXPECT_EQ(r.engine->imag(1).picture(), counting.pictures[0]);
  EXPECT_EQ(r.engine->imag(2).picture(), counting.pictures[1]);
  EXPECT_EQ(r.engine->imag(2).pixelWidth(), 20);
  // Taken once: nothing is left to hand out again.
  EXPECT_EQ(early.firstLine(storyScenarioPath()), nullptr);
  EXPECT_EQ(early.takePicture(counting.paths[0]), nullptr);
}

TEST(EarlyLoad, FilesChangedAfterTheyWereReadAheadAreReadAgain) {
  DataFolder folder;
  writeStory(folder, {"古い行。"});
  Reader r(folder);
  CountingDecoder counting;
  EarlyLoad early;
  early.start(storyScenarioPath(), counting.decoder());
  early.allowDecoding();
  ASSERT_NE(early.firstLine(storyScenarioPath()), nullptr);  // the thread is done
  EXPECT_EQ(*early.firstLine(storyScenarioPath()), "sn");
  ASSERT_EQ(counting.paths.size(), 1u);
  // The author saves both files (of another size) before the window shows.
  folder.writePicture("p1.bmp", solid(50, 30, qRgb(0, 255, 0)), "BMP");
  folder.writeScenario(test::scenario({"新しい行です。"}, {"p1.bmp"}));
  r.engine->earlyLoad = &early;
  r.start();
  ASSERT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().ScriptLines(1), u"新しい行です。");
  EXPECT_EQ(r.engine->imag(1).pixelWidth(), 50);
  EXPECT_NE(r.engine->imag(1).picture(), counting.pictures[0]);
}

TEST(EarlyLoad, ABrokenPictureIsReportedByTheStoryAsWithoutIt) {
  // The same report either way: the thread leaves the picture alone.
  std::u16string reports[2];
  for (int withEarly = 0; withEarly < 2; ++withEarly) {
    DataFolder folder;
    folder.writeBytes("p1.bmp", "BM not a bitmap");
    folder.writeScenario(test::scenario({"本文。"}, {"p1.bmp"}));
    Reader r(folder);
    EarlyLoad early;
    if (withEarly) startReadAhead(r, early, &qtp::QtGraphics::decodePicture);
    else r.start();
    EXPECT_TRUE(r.engine->ended());
    ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
    // The same but for the folder's own name.
    std::u16string text = r.pf.dialogs.shown[0].text;
    const std::u16string root = fromUtf8(folder.root().string());
    for (std::size_t at; (at = text.find(root)) != std::u16string::npos;) text.replace(at, root.size(), u"FOLDER");
    reports[withEarly] = text;
  }
  EXPECT_EQ(reports[0].rfind(u"実行時エラー '481'", 0), 0u) << toUtf8(reports[0]);
  EXPECT_EQ(reports[1], reports[0]);
}

TEST(EarlyLoad, OnlyAScenarioHasItsPicturesDecoded) {
  DataFolder folder;
  folder.writePicture("p1.bmp", solid(4, 3, qRgb(1, 2, 3)), "BMP");
  Lines lines = test::scenario({"本文。"}, {"p1.bmp"});
  lines[0] = "sx";
  folder.writeScenario(lines);
  Reader r(folder);
  CountingDecoder counting;
  EarlyLoad early;
  startReadAhead(r, early, counting.decoder());
  EXPECT_TRUE(counting.paths.empty());
  EXPECT_EQ(r.st().ScenarioLoaded, 0);  // as without: the window stays empty
  EXPECT_EQ(early.firstLine(storyScenarioPath()), nullptr);  // let go
}

TEST(EarlyLoad, PicturesAreDecodedOnlyOnceAllowedAndAStartThatCannotWaitDecodesThemItself) {
  DataFolder folder;
  writeStory(folder, {"本文。"});
  Reader r(folder);
  CountingDecoder counting;
  EarlyLoad early;
  early.start(storyScenarioPath(), counting.decoder());
  // The story starts before the toolkit would have let the thread decode:
  // it takes the lines and decodes the picture itself, without waiting.
  r.engine->earlyLoad = &early;
  r.start();
  ASSERT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().ScriptLines(1), u"本文。");
  EXPECT_TRUE(counting.paths.empty());
  EXPECT_EQ(r.engine->imag(1).pixelWidth(), 40);
  early.allowDecoding();  // too late: nothing more happens
  EXPECT_TRUE(counting.paths.empty());
}

TEST(EarlyLoad, NoScenarioReadsNothing) {
  DataFolder folder;
  test::Reader r(folder);
  EarlyLoad early;
  std::atomic<int> decoded{0};
  early.start(storyScenarioPath(), [&](const std::string&) -> PicturePtr {
    ++decoded;
    return nullptr;
  });
  EXPECT_EQ(early.firstLine(storyScenarioPath()), nullptr);
  EXPECT_FALSE(early.takeLines(storyScenarioPath()));
  EXPECT_EQ(decoded, 0);
}

TEST(EarlyLoad, HeaderPictureNames) {
  auto text = [](const Lines& lines) {
    std::vector<Text> out;
    for (const auto& l : lines) out.push_back(fromUtf8(l));
    return out;
  };
  struct Case {
    const char* what;
    Lines lines;
    Lines names;
  };
  const Case cases[] = {
      {"all three lists", {"sn", "t", "c", "1", "m.mid", "2", "a.wav", "b.wav", "2", "p.bmp", "q.jpg", "1"},
       {"p.bmp", "q.jpg"}},
      {"empty lists", {"sn", "t", "c", "0", "0", "0", "1"}, {}},
      {"a count below zero lists nothing", {"sn", "t", "c", "-1", "0", "1", "p.bmp"}, {"p.bmp"}},
      {"a count that is not a number", {"sn", "t", "c", "x", "0", "1", "p.bmp"}, {}},
      {"a list that runs past the end", {"sn", "t", "c", "0", "0", "3", "p.bmp"}, {}},
      {"a header cut short", {"sn", "t", "c", "0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(headerPictureNames(text(c.lines)), text(c.names));
  }
}

}  // namespace
}  // namespace tova
