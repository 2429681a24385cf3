// The scenario loader: where the body starts, the resource lists and picture
// slots, chapter and numbered labels, the duplicate-label box, and the bad
// inputs that must end in the error report instead of a crash.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::u16string kContact =
    u"エラー詳細と共にエラー番号を作者にお知らせ下さい\r\n連絡先は「初めにお読み下さい.html」を参照して下さい";

QImage solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(rgb);
  return img;
}

std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The body line by line, written out here rather than with the harness's
// scenario builder, so that the header layout is checked on its own.
Lines withHeader(const Lines& midi, const Lines& waves, const Lines& pictures, const Lines& body) {
  Lines lines{"sn", "title line", "comment line"};
  for (const Lines* list : {&midi, &waves, &pictures}) {
    lines.push_back(std::to_string(list->size()));
    lines.insert(lines.end(), list->begin(), list->end());
  }
  lines.insert(lines.end(), {"1", "ignored 1", "ignored 2", "ignored 3", "ignored 4"});
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// The error report the loader's failures end in: the number, then the
// contact lines, in the box of the run-time errors; below them, for an
// error of a line of the file, its place "path:line" (with the standard
// error's words after it, unless the box said them in Japanese above).
void expectErrorReport(Reader& r, int number) {
  ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
  const auto& box = r.pf.dialogs.shown[0];
  const std::u16string head = u"実行時エラー '" + fromUtf8(std::to_string(number)) + u"'\r\n";
  EXPECT_EQ(box.text.substr(0, head.size()), head) << toUtf8(box.text);
  const std::size_t contact = box.text.find(kContact);
  ASSERT_NE(contact, std::u16string::npos) << toUtf8(box.text);
  const std::u16string after = box.text.substr(contact + kContact.size());
  EXPECT_TRUE(after.empty() || (after.rfind(u"\r\n\r\n", 0) == 0 && after.find(u"tovalune.dat:") != std::u16string::npos))
      << toUtf8(box.text);
  EXPECT_EQ(box.title, u"エラー発生！");
  EXPECT_EQ(box.icon, MsgIcon::Stop);
  EXPECT_EQ(box.buttons, MsgButtons::Ok);
  EXPECT_TRUE(r.engine->ended());
  EXPECT_NE(r.engine->exitCode(), 0);
}

TEST(Loader, BodyStartsAfterTheHeaderWhateverTheCounts) {
  struct Case {
    Lines midi, waves, pictures;
    int firstBodyFileLine;
  };
  const Case cases[] = {
      {{}, {}, {}, 12},
      {{"m1.mid", "m2.mid"}, {"w1.wav"}, {"p1.bmp", "p2.bmp", "p3.bmp"}, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstBodyFileLine);
    DataFolder folder;
    for (const auto& p : c.pictures) folder.writePicture(p, solid(3, 2, qRgb(10, 20, 30)), "BMP");
    const Lines lines = withHeader(c.midi, c.waves, c.pictures, {"最初の行。", "", "三行目。"});
    ASSERT_EQ(lines[static_cast<std::size_t>(c.firstBodyFileLine - 1)], "最初の行。");
    folder.writeScenario(lines);
    Reader r(folder);
    r.start();
    ASSERT_FALSE(r.engine->ended());
    EXPECT_EQ(r.st().ScriptLines(1), u"最初の行。");
    EXPECT_EQ(r.st().ScriptLines(2), u"");  // empty lines are stored and count
    EXPECT_EQ(r.st().ScriptLines(3), u"三行目。");
    EXPECT_EQ(r.st().ScenarioLoaded, 1);
    EXPECT_EQ(r.st().LetterDelay, 25);
    // Only a story that names music has the synthesizer made ready.
    EXPECT_EQ(r.pf.midi.musicExpected, !c.midi.empty());
  }
}

TEST(Loader, OnlyAStoryWithASoundCommandHasTheSoundDeviceMadeReady) {
  struct Case {
    Lines waves, body;
    bool expected;
  };
  const Case cases[] = {
      {{}, {"文だけの物語。"}, false},
      // Sounds named in the header but never played: nothing to make ready.
      {{"w1.wav"}, {"文だけの物語。"}, false},
      {{"w1.wav"}, {"最初の行。", ":v1", "次の行。"}, true},
      {{"w1.wav"}, {":VR1", "鳴りました。"}, true},
      // A wave command's letter elsewhere on a line is text.
      {{"w1.wav"}, {"文の中の:v1は命令ではない。"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.front());
    DataFolder folder;
    folder.writeScenario(withHeader({}, c.waves, {}, c.body));
    Reader r(folder);
    r.start();
    ASSERT_FALSE(r.engine->ended());
    EXPECT_EQ(r.pf.waves.soundsExpected, c.expected);
  }
}

TEST(Loader, FillsTheResourceListsAndLoadsThePicturesIntoTheirSlots) {
  DataFolder folder;
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  const QSize sizes[] = {{40, 30}, {300, 20}, {5, 280}};  // larger than a slot's 13 pixels, one way or both
  const Lines pics{"p1.bmp", "p2.bmp", "p3.bmp"};
  for (int i = 0; i < 3; ++i) {
    QImage img = solid(sizes[i].width(), sizes[i].height(), colours[i]);
    img.setPixel(sizes[i].width() - 1, sizes[i].height() - 1, qRgb(255, 255, 255));
    folder.writePicture(pics[static_cast<std::size_t>(i)], img, "BMP");
  }
  folder.writeScenario(withHeader({"m1.mid", "m2.mid"}, {"w1.wav"}, pics, {"本文。"}));
  Reader r(folder);
  r.pf.window.checkVisible = true;  // as if an author had shown the check button
  r.start();
  ASSERT_FALSE(r.engine->ended());
  const std::u16string dir = currentDirectory() + u"\\tova_data\\";
  EXPECT_EQ(r.st().ScenarioDir, dir);
  EXPECT_EQ(r.st().ScenarioPath, dir + u"tovalune.dat");
  EXPECT_EQ(r.st().MidiFiles(1), dir + u"m1.mid");
  EXPECT_EQ(r.st().MidiFiles(2), dir + u"m2.mid");
  EXPECT_EQ(r.st().MidiFiles(3), u"");
  EXPECT_EQ(r.st().WaveFiles(1), dir + u"w1.wav");
  EXPECT_EQ(r.st().WaveFiles(2), u"");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.st().PictureFiles(i), dir + fromUtf8(pics[static_cast<std::size_t>(i - 1)]));
    EXPECT_EQ(r.st().PictureNames(i), fromUtf8(pics[static_cast<std::size_t>(i - 1)]));
    Surface& slot = r.engine->imag(i);
    ASSERT_TRUE(slot.picture());
    EXPECT_EQ(slot.pixelWidth(), sizes[i - 1].width());
    EXPECT_EQ(slot.pixelHeight(), sizes[i - 1].height());
    const QColor c(colours[i - 1]);
    EXPECT_EQ(slot.pixel(0, 0), c.red() | c.green() << 8 | c.blue() << 16);
    EXPECT_EQ(slot.pixel(slot.pixelWidth() - 1, slot.pixelHeight() - 1), kWhite);
  }
  EXPECT_FALSE(r.engine->imag(4).picture());
  EXPECT_FALSE(r.pf.window.checkVisible);  // the author's check button is hidden by the load
}

// MainLoad called directly, as the author's chooser calls it, to see the
// chapter outputs.
struct DirectLoad {
  DataFolder folder;
  std::unique_ptr<Reader> reader;
  Bounded<int32, 30> kstart;
  Bounded<Text, 30> kname;
  int32 ii = -1;
  Text ps;

  void load(const Lines& body) {
    folder.writeScenario(withHeader({}, {}, {}, body));
    reader = std::make_unique<Reader>(folder);
    reader->run([this] { reader->engine->Form_Load(); });
    ps = currentDirectory() + u"\\tova_data\\tovalune.dat";
    reader->run([this] { reader->engine->MainLoad(ps, kstart, kname, ii); });
  }
};

TEST(Loader, ChapterLabelsAreListedWithTheirNames) {
  DirectLoad d;
  d.load({"前書き", ":k第一章　灯台", "本文", ":k", ":K大文字の章", ":", "x"});
  ASSERT_FALSE(d.reader->engine->ended());
  EXPECT_EQ(d.ii, 3);
  EXPECT_EQ(d.kstart(1), 2);
  EXPECT_EQ(d.kname(1), u"第一章　灯台");
  EXPECT_EQ(d.kstart(2), 4);
  EXPECT_EQ(d.kname(2), u"");  // ":k" alone: a chapter without a name
  EXPECT_EQ(d.kstart(3), 5);
  EXPECT_EQ(d.kname(3), u"大文字の章");
  EXPECT_EQ(d.kstart(4), 0);
  // A one-character line is stored like any other.
  EXPECT_EQ(d.reader->st().ScriptLines(6), u":");
  EXPECT_EQ(d.reader->st().ScriptLines(7), u"x");
  // The path in comes back as its folder, ending with the backslash.
  EXPECT_EQ(d.ps, currentDirectory() + u"\\tova_data\\");
}

TEST(Loader, TenChaptersCountAsNineButAllAreKept) {
  Lines body;
  for (int i = 1; i <= 10; ++i) body.insert(body.end(), {":k章" + std::to_string(i), "本文"});
  DirectLoad d;
  d.load(body);
  ASSERT_FALSE(d.reader->engine->ended());
  EXPECT_EQ(d.ii, 9);
  EXPECT_EQ(d.kstart(10), 19);
  EXPECT_EQ(d.kname(10), u"章10");
  EXPECT_EQ(d.kstart(11), 0);
}

TEST(Loader, NumberedLabelsPointAtTheirLines) {
  DataFolder good;
  good.writeScenario(withHeader({}, {}, {}, {"本文。", ":gc5", "", ":GC12", ":gc 7", ":gc0", ":gc800", ":gr9", ":g9"}));
  Reader r(good);
  r.start();
  ASSERT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().LabelLine(5), 2);
  EXPECT_EQ(r.st().LabelLine(12), 4);
  EXPECT_EQ(r.st().LabelLine(7), 5);
  EXPECT_EQ(r.st().LabelLine(0), 6);
  EXPECT_EQ(r.st().LabelLine(800), 7);
  EXPECT_EQ(r.st().LabelLine(9), 0);  // jumps to a label are not labels
  EXPECT_TRUE(r.pf.dialogs.shown.empty());
}

TEST(Loader, DuplicateLabelShowsItsBoxAndEndsWithoutTheClosingHandlers) {
  struct Case {
    Lines body;
    std::u16string text;
  };
  const Case cases[] = {
      {{":gc5", "本文。", ":GC5"}, u":gc5 が二つ以上あります。"},
      {{":gc5", ":gc05"}, u":gc05 が二つ以上あります。"},  // the number as written
      {{":gc800", ":gc 800"}, u":gc 800 が二つ以上あります。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    DataFolder folder;
    folder.writeScenario(withHeader({}, {}, {}, c.body));
    const auto before = filesIn(folder.data());
    Reader r(folder);
    r.start();
    ASSERT_EQ(r.pf.dialogs.shown.size(), 1u);
    const auto& box = r.pf.dialogs.shown[0];
    // The box the reader always gave, then the place of the second label.
    EXPECT_EQ(box.text.substr(0, c.text.size()), c.text);
    const std::string place = "tovalune.dat:" + std::to_string(11 + c.body.size()) + ": error: label";
    EXPECT_NE(toUtf8(box.text).find(place), std::string::npos) << toUtf8(box.text);
    EXPECT_NE(r.engine->LastErrorLine.find(place), std::string::npos) << r.engine->LastErrorLine;
    EXPECT_EQ(box.title, u":gc エラー");
    EXPECT_EQ(box.icon, MsgIcon::Stop);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_TRUE(r.engine->ended());
    EXPECT_NE(r.engine->exitCode(), 0);
    EXPECT_TRUE(r.pf.window.closed);
    // Nothing saved on the way out: the read marks are not written.
    EXPECT_EQ(filesIn(folder.data()), before);
    // The story did not start.
    EXPECT_EQ(r.st().Running, 0);
  }
}

TEST(Loader, DecodesCodePage932IncludingTheWindowsExtensions) {
  DataFolder folder;
  std::string bytes = encodeCp932(u"sn\r\na\r\nb\r\n0\r\n0\r\n0\r\n1\r\n-\r\n-\r\n-\r\n-\r\n");
  // ① Ⅱ ㈱ ～ (the full-width tilde of code page 932, not the wave dash),
  // half-width ｱ, and 漢字, written as raw bytes; "。" ends the first step.
  bytes += "\x87\x40\x87\x55\x87\x8A\x81\x60\xB1\x8A\xBF\x8E\x9A\x81\x42\r\n";
  folder.writeBytes("tovalune.dat", bytes);
  Reader r(folder);
  r.start();
  ASSERT_FALSE(r.engine->ended());
  EXPECT_EQ(r.st().ScriptLines(1), u"①Ⅱ㈱\uFF5Eｱ漢字。");
}

TEST(Loader, PictureNamesResolveInAnyLetterCaseAndWithBackslashes) {
  DataFolder folder;
  fs::create_directories(folder.data() / "pics");
  folder.writePicture("pics/bg1.bmp", solid(20, 10, qRgb(0, 0, 255)), "BMP");
  folder.writePicture("Room.JPG", solid(16, 16, qRgb(255, 255, 255)), "JPG");
  folder.writeScenario(withHeader({}, {}, {"PICS\\BG1.BMP", "room.jpg"}, {"本文。"}));
  Reader r(folder);
  r.start();
  ASSERT_FALSE(r.engine->ended()) << (r.pf.dialogs.shown.empty() ? "" : toUtf8(r.pf.dialogs.shown[0].text));
  EXPECT_EQ(r.st().PictureNames(1), u"PICS\\BG1.BMP");
  EXPECT_EQ(r.engine->imag(1).pixelWidth(), 20);
  EXPECT_EQ(r.engine->imag(1).pixel(5, 5), 0xFF0000);  // blue, red in the low byte
  EXPECT_EQ(r.engine->imag(2).pixelWidth(), 16);
}

TEST(Loader, BadInputsEndInTheErrorReport) {
  QImage good = solid(4, 4, qRgb(1, 2, 3));
  Lines elevenPictures, thirtyOneChapters, fiftyOneMidi;
  for (int i = 1; i <= 11; ++i) elevenPictures.push_back("p.bmp");
  for (int i = 1; i <= 31; ++i) thirtyOneChapters.push_back(":k" + std::to_string(i));
  for (int i = 1; i <= 51; ++i) fiftyOneMidi.push_back("m.mid");
  Lines tooLong(25001, "x");

  struct Case {
    const char* what;
    Lines lines;
    int number;
  };
  const Case cases[] = {
      {"count not a number", {"sn", "a", "b", "two", "x", "y"}, 13},
      {"count with letters after it", {"sn", "a", "b", "0", "1a", "x"}, 13},
      {"label not a number", withHeader({}, {}, {}, {":gcX"}), 13},
      {"label without a number", withHeader({}, {}, {}, {":gc"}), 13},
      {"label above 800", withHeader({}, {}, {}, {":gc801"}), 9},
      {"negative label", withHeader({}, {}, {}, {":gc-1"}), 9},
      {"more than 10 pictures", withHeader({}, {}, elevenPictures, {"x"}), 9},
      {"more than 30 chapters", withHeader({}, {}, {}, thirtyOneChapters), 9},
      {"more than 50 music files", withHeader(fiftyOneMidi, {}, {}, {"x"}), 9},
      {"more than 25000 body lines", withHeader({}, {}, {}, tooLong), 9},
      {"picture that cannot be decoded", withHeader({}, {}, {"broken.bmp"}, {"x"}), 481},
      {"missing picture", withHeader({}, {}, {"nothere.bmp"}, {"x"}), 53},
      {"header cut short in the counts", {"sn", "a", "b", "0", "0"}, 62},
      {"header cut short in a list", {"sn", "a", "b", "2", "m1.mid"}, 62},
      {"header cut short before the body", {"sn", "a", "b", "0", "0", "0", "1", "-", "-"}, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder folder;
    folder.writePicture("p.bmp", good, "BMP");
    folder.writeBytes("broken.bmp", "BM this is not a bitmap at all");
    folder.writeScenario(c.lines);
    Reader r(folder);
    r.start();
    expectErrorReport(r, c.number);
  }
}

TEST(Loader, AFailedLoadLeavesTheSavedReadMarksAlone) {
  // The player's read marks of earlier runs must survive a scenario that
  // fails to load (a picture missing from a copied folder, say).
  std::string marks(25001, '\0');
  for (std::size_t i = 1; i <= 40; ++i) marks[i] = 1;
  for (const Lines& bad : {withHeader({}, {}, {"nothere.bmp"}, {"本文。"}), withHeader({}, {}, {}, {":gcX"}),
                           withHeader({}, {}, {}, {":gc1", ":gc1"})}) {
    DataFolder folder;
    folder.writeBytes("Rech.dat", marks);
    folder.writeScenario(bad);
    Reader r(folder);
    r.start();
    ASSERT_TRUE(r.engine->ended());
    std::ifstream in(folder.data() / "Rech.dat", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(after == marks) << toUtf8(r.pf.dialogs.shown.at(0).text);
  }
}

TEST(Loader, MissingScenarioFileAtStartIsReportedAndEndsTheProgram) {
  DataFolder folder;  // tova_data/ exists, tovalune.dat does not
  Reader r(folder);
  r.start();
  expectErrorReport(r, 53);
  ASSERT_FALSE(r.pf.dialogs.shown.empty());
  // The report says which file is missing.
  EXPECT_NE(r.pf.dialogs.shown[0].text.find(u"tovalune.dat"), std::u16string::npos);
}

TEST(Loader, FirstLineOtherThanSnLeavesTheWindowEmptyWithoutAMessage) {
  for (const char* first : {"SN", "sn ", " sn", "", "ns", "sn;"}) {
    SCOPED_TRACE(first);
    DataFolder folder;
    Lines lines = withHeader({}, {}, {}, {"本文。", ":gc1"});
    lines[0] = first;
    folder.writeScenario(lines);
    Reader r(folder);
    r.start();
    EXPECT_FALSE(r.engine->ended());
    EXPECT_TRUE(r.pf.dialogs.shown.empty());
    EXPECT_EQ(r.st().ScenarioLoaded, 0);
    EXPECT_EQ(r.st().Running, 0);
    EXPECT_EQ(r.st().ScriptLines(1), u"");
    EXPECT_EQ(r.st().LabelLine(1), 0);
    EXPECT_EQ(r.st().LineBuffer, fromUtf8(first));
  }
}

}  // namespace
}  // namespace tova
