// The picture commands: operands and their columns, the composition in the
// background buffer, masks and sprites, the slot loads, the background colour,
// the calibration, the redraw request, the effect demotion, replays and errors.
#include <gtest/gtest.h>

#include "core/TextCodec.h"
#include "picture/PictureTestSupport.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// Tags of the pictures (the blue byte of every pixel).
constexpr int kOld = 0x40;     // the background before the command
constexpr int kA = 0x11;       // slot 1: a.bmp, 40 x 30
constexpr int kB = 0x22;       // slot 2: b.bmp, 50 x 20
constexpr int kSprite = 0x33;  // slot 4: sprite.bmp, 20 x 20
constexpr int kC = 0x44;       // c.bmp, 24 x 12, loaded by the commands

Colour oldAt(int x, int y) { return codedColour(x, y, kOld); }

// Mask, 20 x 20: rows 0 and 1 black; below them white on the left half
// (the background shows) and black on the right half (the sprite stands).
QImage maskImage() {
  QImage img = solid(20, 20, qRgb(0, 0, 0));
  for (int y = 2; y < 20; ++y)
    for (int x = 0; x < 10; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
  return img;
}
// Sprite, 20 x 20: black (transparent) on the left half, coded on the right.
QImage spriteImage() {
  QImage img = coded(20, 20, kSprite);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
  return img;
}

class PictureCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePicture("a.bmp", coded(40, 30, kA), "BMP");
    folder.writePicture("b.bmp", coded(50, 20, kB), "BMP");
    folder.writePicture("mask.bmp", maskImage(), "BMP");
    folder.writePicture("sprite.bmp", spriteImage(), "BMP");
    folder.writePicture("c.bmp", coded(24, 12, kC), "BMP");
    folder.writeBytes("junk.bmp", "BM this is not a picture");
    folder.writeScenario(scenario({">"}, {"a.bmp", "b.bmp", "mask.bmp", "sprite.bmp"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    ASSERT_FALSE(eng().ended());
    // A known old background on every surface, the pens at the page origin.
    oldPicture = picture(coded(800, 560, kOld));
    for (Surface* s : {eng().Picture_pool.get(), eng().Picture_pool2.get(), eng().Picture1.get()})
      s->setPicture(oldPicture);
    eng().PensHome();
    st().PageRedrawRequest = 0;
    st().RestrictedMode = 0;
    reader->drawn();
  }
  struct Outcome {
    int tuzu, goch, waits;
  };
  Outcome line(const std::u16string& text) {
    Text l = text;
    int16 tuzu = 0, goch = 0;
    const int waitsBefore = reader->pf.clock.waits;
    reader->run([&] { eng().WriteMain(l, static_cast<int32>(l.size()), tuzu, 1, goch); });
    return {tuzu, goch, reader->pf.clock.waits - waitsBefore};
  }
  // The number of the run-time error the last line ended the program with.
  int reportedError() {
    if (!eng().ended() || reader->pf.dialogs.shown.empty()) return 0;
    const std::u16string& text = reader->pf.dialogs.shown.back().text;
    const std::u16string head = u"実行時エラー '";
    if (text.rfind(head, 0) != 0) return -1;
    return std::stoi(toUtf8(text.substr(head.size())));
  }
  void movePen() { eng().Picture1->setCurrentY(8 + 12); }
  Pixels pool() { return Pixels(*eng().Picture_pool); }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
  PicturePtr oldPicture;
};

TEST_F(PictureCommands, PlainFormPutsTheSlotPictureTopLeftAndKeepsTheRest) {
  const Outcome o = line(u":p1,0");
  EXPECT_EQ(o.tuzu, 1);
  EXPECT_EQ(o.waits, 0);
  const auto want = [](int x, int y) { return x < 40 && y < 30 ? codedColour(x, y, kA) : oldAt(x, y); };
  EXPECT_EQ(mismatches(pool(), 700, 467, want, "buffer"), 0);
  EXPECT_EQ(mismatches(Pixels(*eng().Picture_pool2), 700, 467, want, "text layer"), 0);
  EXPECT_EQ(mismatches(Pixels(*eng().Picture1), 693, 463, want, "screen"), 0);
  EXPECT_EQ(st().BackPictureNo, 1);
  EXPECT_EQ(st().PageRedrawRequest, 0);
  EXPECT_FALSE(eng().Picture1->keepsDrawing());
  EXPECT_EQ(eng().Picture1->scale(), ScaleMode::Points);
  // Nothing of the line is drawn as text.
  EXPECT_EQ(reader->drawn(), u"");
}

TEST_F(PictureCommands, PlainFormWithSlotZeroBlackensTheScreenArea) {
  st().BackPictureNo = 3;
  line(u":P0,0");
  const auto want = [](int x, int y) { return x < 700 && y < 480 ? kBlack : oldAt(x, y); };
  EXPECT_EQ(mismatches(pool(), eng().Picture_pool->pixelWidth(), 467, want, "buffer"), 0);
  EXPECT_EQ(st().BackPictureNo, 0);
}

TEST_F(PictureCommands, LayAndPartFormsPlaceAtXY) {
  line(u":pl2,100,50,0");
  EXPECT_EQ(mismatches(
                pool(), 700, 467,
                [](int x, int y) {
                  return x >= 100 && x < 150 && y >= 50 && y < 70 ? codedColour(x - 100, y - 50, kB) : oldAt(x, y);
                },
                "lay"),
            0);
  eng().Picture_pool->setPicture(oldPicture);
  line(u":PS1,10,20,15,12,0");
  EXPECT_EQ(mismatches(
                pool(), 700, 467,
                [](int x, int y) {
                  return x >= 10 && x < 25 && y >= 20 && y < 32 ? codedColour(x - 10, y - 20, kA) : oldAt(x, y);
                },
                "part"),
            0);
}

TEST_F(PictureCommands, RowShiftLeavesOutTheBottomRowsOfEveryCopy) {
  st().PictureRowShift = 2;
  struct Case {
    std::u16string line;
    int x, y, w, h;  // area that receives the picture (before the shift)
    int tag;
  };
  const Case cases[] = {
      {u":p1,0", 0, 0, 40, 30, kA},
      {u":pl2,100,50,0", 100, 50, 50, 20, kB},
      {u":ps1,10,20,15,12,0", 10, 20, 15, 12, kA},
      {u":pa0,2,0", 0, 0, 50, 20, kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.line));
    eng().Picture_pool->setPicture(oldPicture);
    line(c.line);
    EXPECT_EQ(mismatches(
                  pool(), 700, 467,
                  [&](int x, int y) {
                    const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h - 2;
                    return in ? codedColour(x - c.x, y - c.y, c.tag) : oldAt(x, y);
                  },
                  "buffer"),
              0);
  }
}

TEST_F(PictureCommands, SpritesAreMaskedThenLaidOverTheBackground) {
  // Two sprites, mask slot 3 and sprite slot 4, over the current background.
  line(u":pr2,3,4,200,100,3,4,300,50,0");
  const auto sprite = [](int x0, int y0, int shift) {
    return [=](int x, int y) -> Colour {
      const int sx = x - x0, sy = y - y0;
      if (sx < 0 || sx >= 20 || sy < 0 || sy >= 20 - shift) return oldAt(x, y);
      if (sx >= 10) return codedColour(sx, sy, kSprite);
      // The left half: the mask row that falls here decides.
      return sy + shift < 2 ? kBlack : oldAt(x, y);
    };
  };
  EXPECT_EQ(
      mismatches(
          pool(), 260, 150, [&](int x, int y) { return x < 250 ? sprite(200, 100, 0)(x, y) : oldAt(x, y); }, "first"),
      0);
  const Pixels p = pool();
  EXPECT_EQ(p.at(300, 50), kBlack);
  EXPECT_EQ(p.at(312, 55), codedColour(12, 5, kSprite));
  EXPECT_EQ(p.at(305, 60), oldAt(305, 60));

  // With two rows left out, the mask is read two rows down; the sprite is not.
  st().PictureRowShift = 2;
  eng().Picture_pool->setPicture(oldPicture);
  line(u":pr1,3,4,200,100,0");
  EXPECT_EQ(mismatches(pool(), 260, 150, sprite(200, 100, 2), "shifted"), 0);
}

TEST_F(PictureCommands, SceneFormDrawsANewBackgroundWithSprites) {
  line(u":pa1,2,3,4,30,5,0");
  EXPECT_EQ(mismatches(
                pool(), 700, 467,
                [](int x, int y) -> Colour {
                  const int sx = x - 30, sy = y - 5;
                  if (sx >= 10 && sx < 20 && sy >= 0 && sy < 20) return codedColour(sx, sy, kSprite);
                  if (sx >= 0 && sx < 10 && sy >= 0 && sy < 2) return kBlack;
                  return x < 50 && y < 20 ? codedColour(x, y, kB) : oldAt(x, y);
                },
                "scene"),
            0);
  EXPECT_EQ(Pixels(*eng().Picture_pool2).image(), pool().image());
}

TEST_F(PictureCommands, RedrawIsRequestedOnlyWhenTextStandsOnThePage) {
  struct Case {
    std::u16string line;
    bool textOnPage;
    int before, after;
  };
  const Case cases[] = {
      {u":p1,1", false, 0, 0},    {u":p1,1", true, 0, 1},       {u":p1,13", true, 0, 0},
      {u":p1,14", true, 0, 0},    {u":pl1,0,0,13", true, 0, 1}, {u":ps1,0,0,5,5,1", true, 0, 1},
      {u":pr0,1", true, 0, 1},    {u":pa0,1,1", true, 0, 1},    {u":pa0,1,13", true, 0, 0},
      {u":pa0,1,14", true, 0, 0}, {u":pc5,c.bmp", true, 1, 0},  {u":pc5,c.bmp", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.line) + (c.textOnPage ? " after text" : " at the page origin"));
    eng().PensHome();
    if (c.textOnPage) movePen();
    st().PageRedrawRequest = static_cast<int16>(c.before);
    line(c.line);
    EXPECT_EQ(st().PageRedrawRequest, c.after);
  }
}

TEST_F(PictureCommands, WhatTheScreenShowsWhenTheTransitionStarts) {
  // The text layer holds the old picture with the page's text; the screen has
  // a picture of its own. The first step of effect 1 and 13 reaches no row,
  // so the first hold shows what the transition started from.
  constexpr int kText = 0x55, kScreen = 0x66;
  struct Case {
    std::u16string line;
    int startTag;
  };
  const Case cases[] = {
      {u":p1,1", kOld},    {u":p1,13", kText},      {u":pl1,0,0,13", kOld},
      {u":pa0,1,1", kOld}, {u":pa0,1,13", kScreen}, {u":pr0,13", kOld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.line));
    eng().Picture_pool->setPicture(oldPicture);
    eng().Picture_pool2->setPicture(picture(coded(800, 560, kText)));
    eng().Picture1->setPicture(picture(coded(800, 560, kScreen)));
    Colour first = -2;
    reader->pf.clock.onWait = [&](std::uint32_t) {
      if (first == -2) first = eng().Picture1->pixel(300, 300);
    };
    line(c.line);
    reader->pf.clock.onWait = nullptr;
    EXPECT_EQ(first, codedColour(300, 300, c.startTag));
  }
}

TEST_F(PictureCommands, EffectsAreDemotedInFastReadingOutsideRestrictedMode) {
  struct Case {
    int effect, fast, noWait, restricted;
    int waits;
  };
  const Case cases[] = {
      {12, 0, 0, 0, 38}, {12, 1, 0, 0, 0}, {12, 1, 0, 1, 38},   {13, 1, 0, 0, 38}, {5, 1, 0, 0, 26},
      {5, 1, 1, 0, 0},   {14, 1, 1, 0, 0}, {5, 1, 1, 1, 26},    {14, 0, 0, 0, 9},  {2, 0, 0, 0, 7},
      {15, 0, 0, 0, 0},  {-1, 0, 0, 0, 0}, {40000, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect) + " fast " + std::to_string(c.fast) + " no-wait " +
                 std::to_string(c.noWait) + " restricted " + std::to_string(c.restricted));
    st().FastText = static_cast<int16>(c.fast);
    st().NoWait = static_cast<int16>(c.noWait);
    st().RestrictedMode = static_cast<int16>(c.restricted);
    eng().Picture_pool->setPicture(oldPicture);
    const Outcome o = line(u":p1," + fromUtf8(std::to_string(c.effect)));
    EXPECT_EQ(o.waits, c.waits);
    EXPECT_FALSE(eng().Picture1->keepsDrawing());
    EXPECT_EQ(eng().Picture1->scale(), ScaleMode::Points);
  }
}

TEST_F(PictureCommands, WithoutATransitionTheNewPictureWaitsInTheBuffers) {
  line(u":p1,15");
  EXPECT_EQ(Pixels(*eng().Picture1).at(5, 5), oldAt(5, 5));
  EXPECT_EQ(pool().at(5, 5), codedColour(5, 5, kA));
  EXPECT_EQ(Pixels(*eng().Picture_pool2).at(5, 5), codedColour(5, 5, kA));
}

TEST_F(PictureCommands, SlotLoadFillsASlotAndRecordsItsName) {
  st().PageRedrawRequest = 1;
  const Outcome o = line(u":pC5,C.BMP");  // the file is c.bmp
  EXPECT_EQ(o.tuzu, 1);
  EXPECT_EQ(eng().imag(5).pixelWidth(), 24);
  EXPECT_EQ(eng().imag(5).pixel(3, 4), codedColour(3, 4, kC));
  EXPECT_EQ(st().PictureNames(5), u"C.BMP");
  EXPECT_EQ(st().PageRedrawRequest, 0);
  // Nothing is drawn.
  EXPECT_EQ(Pixels(*eng().Picture1).at(5, 5), oldAt(5, 5));
  EXPECT_EQ(pool().at(5, 5), oldAt(5, 5));

  // Digit 0 is slot 10.
  line(u":pc0,c.bmp");
  EXPECT_EQ(eng().imag(10).pixel(3, 4), codedColour(3, 4, kC));
  EXPECT_EQ(st().PictureNames(10), u"c.bmp");
  // The new picture serves the picture forms at once.
  line(u":pl10,0,0,0");
  EXPECT_EQ(pool().at(23, 11), codedColour(23, 11, kC));
}

TEST_F(PictureCommands, SlotLoadOfAnAmpersandHNameSetsTheBackgroundColour) {
  st().BackColor = 77;
  line(u":pc1,&hFF8000");
  EXPECT_EQ(eng().Picture1->backColor(), 0xFF8000);
  EXPECT_EQ(eng().Picture_pool2->backColor(), 0xFF8000);
  EXPECT_EQ(st().BackColor, 77);
  EXPECT_EQ(st().PictureNames(1), u"a.bmp");
  EXPECT_EQ(eng().imag(1).pixel(3, 4), codedColour(3, 4, kA));
  // A capital H is not a colour: it names a file, which is missing.
  line(u":pc1,&HFF8000");
  EXPECT_EQ(reportedError(), 53);
}

TEST_F(PictureCommands, BackgroundColourCommand) {
  struct Case {
    std::u16string line;
    Colour colour;
  };
  const Case cases[] = {{u":b255", 255}, {u":b&hFF0000", 0xFF0000}, {u":B&h123456", 0x123456}, {u":b", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.line));
    st().BackColor = 77;
    EXPECT_EQ(line(c.line).tuzu, 1);
    EXPECT_EQ(st().BackColor, c.colour);
    EXPECT_EQ(eng().Picture1->backColor(), c.colour);
    EXPECT_EQ(eng().Picture_pool2->backColor(), c.colour);
  }
  // The six-number form changes nothing.
  for (const std::u16string l : {u":bg1,2,3,4,5,6", u":bG"}) {
    SCOPED_TRACE(toUtf8(l));
    eng().Picture1->setBackColor(5);
    eng().Picture_pool2->setPicture(oldPicture);
    st().BackColor = 77;
    EXPECT_EQ(line(l).tuzu, 1);
    EXPECT_EQ(st().BackColor, 77);
    EXPECT_EQ(eng().Picture1->backColor(), 5);
    EXPECT_EQ(Pixels(*eng().Picture_pool2).at(9, 9), oldAt(9, 9));
  }
}

TEST_F(PictureCommands, CalibrationCountsBlackRowsAtTheBottom) {
  struct Case {
    std::vector<int> blackRows;  // rows of column 50 that are black
    int shift;
  };
  const Case cases[] = {
      {{}, 0}, {{99}, 1}, {{98, 99}, 2}, {{97, 98, 99}, 3}, {{97}, 3}, {{98}, 2}, {{96}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.blackRows));
    QImage img = solid(100, 100, qRgb(250, 250, 250));
    for (int y : c.blackRows) img.setPixel(50, y, qRgb(0, 0, 0));
    folder.writePicture("jpcheck.dat", img, "BMP");
    st().PictureRowShift = 9;
    EXPECT_EQ(line(u":dg").tuzu, 1);
    EXPECT_EQ(st().PictureRowShift, c.shift);
    EXPECT_EQ(eng().imag(10).pixel(10, 10), 0xFAFAFA);
  }
}

TEST_F(PictureCommands, MissingCalibrationPictureEndsWithTheErrorReport) {
  line(u":dg");
  EXPECT_EQ(reportedError(), 53);
}

TEST_F(PictureCommands, BadOperandsAndPicturesEndWithTheErrorReport) {
  struct Case {
    std::u16string line;
    int error;
  };
  const Case cases[] = {
      {u":pc1,missing.bmp", 53},
      {u":pc1,junk.bmp", 481},
      {u":p12,0", 9},
      {u":p-1,0", 9},
      {u":pl0,0,0,0", 9},
      {u":ps0,0,0,5,5,0", 9},
      {u":pr1,0,4,0,0,0", 9},
      {u":pr1,3,12,0,0,0", 9},
      {u":pa0,0,0", 9},
      {u":pr8,3,4,0,0,3,4,0,0,3,4,0,0,3,4,0,0,3,4,0,0,3,4,0,0,3,4,0,0,3,4,0,0,0", 9},
      {u":p1,x", 13},
      {u":plx,0,0,0", 13},
      {u":pl1,0,y,0", 13},
      {u":pcx,a.bmp", 13},
      {u":babc", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.line));
    DataFolder f;
    f.writePicture("a.bmp", coded(40, 30, kA), "BMP");
    f.writePicture("mask.bmp", maskImage(), "BMP");
    f.writePicture("sprite.bmp", spriteImage(), "BMP");
    f.writeBytes("junk.bmp", "BM this is not a picture");
    f.writeScenario(scenario({">"}, {"a.bmp", "a.bmp", "mask.bmp", "sprite.bmp"}));
    reader.reset();  // back in the first folder's parent before moving on
    reader = std::make_unique<Reader>(f);
    reader->start();
    line(c.line);
    EXPECT_EQ(reportedError(), c.error);
    reader.reset();
  }
}

TEST_F(PictureCommands, ReplaysChangeNothing) {
  folder.writePicture("jpcheck.dat", solid(100, 100, qRgb(0, 0, 0)), "BMP");
  const std::u16string lines[] = {u":p1,0",          u":p0,1",          u":p1,13",         u":pl1,5,5,0",
                                  u":ps1,5,5,9,9,0", u":pr1,3,4,9,9,0", u":pa0,2,0",       u":pc1,c.bmp",
                                  u":pc1,&hFF",      u":b255",          u":bg1,2,3,4,5,6", u":dg"};
  for (const auto& l : lines) {
    SCOPED_TRACE(toUtf8(l));
    st().ReplayMode = 1;
    movePen();
    st().PageRedrawRequest = 0;
    st().BackColor = 77;
    st().BackPictureNo = 3;
    const Colour screenBack = eng().Picture1->backColor();
    const Outcome o = line(l);
    EXPECT_EQ(o.tuzu, 1);
    EXPECT_EQ(o.waits, 0);
    EXPECT_EQ(reader->drawn(), u"");
    EXPECT_EQ(st().PageRedrawRequest, 0);
    EXPECT_EQ(st().BackColor, 77);
    EXPECT_EQ(st().BackPictureNo, 3);
    EXPECT_EQ(st().PictureRowShift, 0);
    EXPECT_EQ(st().PictureNames(1), u"a.bmp");
    EXPECT_EQ(eng().Picture1->backColor(), screenBack);
    EXPECT_EQ(eng().imag(1).pixel(3, 4), codedColour(3, 4, kA));
    EXPECT_EQ(pool().at(5, 5), oldAt(5, 5));
    EXPECT_EQ(Pixels(*eng().Picture1).at(5, 5), oldAt(5, 5));
    EXPECT_EQ(Pixels(*eng().Picture_pool2).at(5, 5), oldAt(5, 5));
  }
  EXPECT_FALSE(eng().ended());
}

// Through the step: after a picture change under text, the page's text is
// drawn again over the new picture, unless effect 13 kept it on screen.
TEST(PictureCommandsInTheStep, PageTextComesBackOverTheNewPicture) {
  struct Case {
    std::string command;
    bool redrawn;
  };
  for (const Case& c : {Case{":p2,1", true}, Case{":p2,13", false}, Case{":pa0,2,1", true}, Case{":pa0,2,14", false}}) {
    SCOPED_TRACE(c.command);
    DataFolder folder;
    folder.writePicture("a.bmp", coded(40, 30, kA), "BMP");
    folder.writePicture("b.bmp", coded(50, 20, kB), "BMP");
    // The first line of the scenario stands before page 1 for the replay.
    folder.writeScenario(scenario({":r", "最初の文。", c.command, "次の文。"}, {"a.bmp", "b.bmp"}));
    Reader reader(folder);
    reader.start();
    EXPECT_EQ(reader.drawn(), u"最初の文。\n");
    reader.click();
    EXPECT_EQ(reader.drawn(), c.redrawn ? u"最初の文。\n次の文。\n" : u"次の文。\n");
    EXPECT_EQ(reader.st().PageRedrawRequest, 0);
    // Effect 14 fades the old screen out and leaves the buffer black.
    const bool fadesOut = c.command.back() == '4';
    EXPECT_EQ(Pixels(*reader.engine->Picture_pool).at(7, 8), fadesOut ? kBlack : codedColour(7, 8, kB));
  }
}

TEST(PictureCommandsInTheStep, PictureAtThePageOriginNeedsNoRedraw) {
  DataFolder folder;
  folder.writePicture("a.bmp", coded(40, 30, kA), "BMP");
  folder.writeScenario(scenario({":p1,1", "文。"}, {"a.bmp"}));
  Reader reader(folder);
  reader.start();
  EXPECT_EQ(reader.drawn(), u"文。\n");
  EXPECT_EQ(Pixels(*reader.engine->Picture1).at(7, 8), codedColour(7, 8, kA));
}

}  // namespace
}  // namespace tova::test
