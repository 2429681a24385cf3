// The screen text effects ":om", ":os", ":og", ":ot" and ":oc" on the virtual
// clock: where each copy of the word goes, at which size and colour, on which
// surface, how long the step is held after it, and what stays afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "platform/qt/ImageSurface.h"
#include "support/Harness.h"
#include "support/RecordingSurface.h"

namespace tova::test {
namespace {

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(scenario({"テスト。", "次の行。"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    Engine& e = *reader->engine;
    e.Picture1 = std::make_unique<RecordingSurface>(std::move(e.Picture1), prints);
    e.Picture_pool2 = std::make_unique<RecordingSurface>(std::move(e.Picture_pool2), prints);
    prints.clear();
    // Each wait notes how many copies were drawn before it.
    clock().onWait = [this](std::uint32_t deadline) { waits.push_back({prints.size(), deadline - clock().now}); };
  }
  int16 line(std::u16string text) {
    int16 tuzu = 0, goch = 0;
    reader->run([&] { reader->engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
    return tuzu;
  }
  std::vector<Print> on(const std::string& surface) const {
    std::vector<Print> out;
    for (const auto& p : prints)
      if (p.surface == surface) out.push_back(p);
    return out;
  }
  // The total of the holds asked for.
  std::uint32_t heldFor() const {
    std::uint32_t ms = 0;
    for (const auto& w : waits) ms += w.ms;
    return ms;
  }
  fake::FakeClock& clock() { return reader->pf.clock; }
  EngineState& st() { return reader->st(); }
  Engine& engine() { return *reader->engine; }

  struct Wait {
    std::size_t printsBefore;
    std::uint32_t ms;
  };
  DataFolder folder;
  std::unique_ptr<Reader> reader;
  std::vector<Print> prints;
  std::vector<Wait> waits;
};

// A picture whose row y is grey level y: a shifted copy shows at once.
PicturePtr rowsPicture() {
  QImage img(705, 471, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(y % 256, y % 256, y % 256));
  return qtp::makePicture(img);
}
Colour grey(int level) { return level + 256 * level + 65536 * level; }

TEST_F(Effects, ScatterModesPlacesAndSizes) {
  struct Case {
    const char16_t* text;
    bool onePlace;   // every copy at one place and size
    double fixedX;   // -1: free
  };
  const Case cases[] = {
      {u":omあ,10,300,20,200,10,30,8,-1", true, -1},  // a negative mode: one number every time
      {u":omあ,10,300,20,200,10,30,8,0", true, -1},   // 0: the last number again
      {u":omあ,10,300,20,200,10,30,8,1", false, -1},  // the sequence
      {u":omあ,50,50,20,200,10,30,8,1", false, 50},   // x from = x to
  };
  int caseNo = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(caseNo++);
    prints.clear();
    engine().Picture1->setCurrentX(7);
    engine().Picture1->setCurrentY(9);
    engine().Picture1->setFontSize(12);
    EXPECT_EQ(line(c.text), 1);
    const auto screen = on("Picture1");
    ASSERT_EQ(screen.size(), 8u);
    EXPECT_TRUE(on("Picture_pool2").empty()) << "the scattered copies stay off the text layer";
    std::set<std::tuple<double, double, double>> places;
    for (const auto& p : screen) {
      EXPECT_EQ(p.text, u"あ");
      places.insert({p.x, p.y, p.size});
      if (c.fixedX >= 0) {
        EXPECT_EQ(p.x, c.fixedX);
      }
      EXPECT_GE(p.x, 10);
      EXPECT_LT(p.x, 300);
      EXPECT_GE(p.y, 20);
      EXPECT_LT(p.y, 200);
      EXPECT_GE(p.size, 9.5);  // sizes are whole pixels: 10 points may read 9.75
      EXPECT_LT(p.size, 30.5);
    }
    if (c.onePlace) EXPECT_EQ(places.size(), 1u);
    else EXPECT_GE(places.size(), 4u);
    EXPECT_EQ(engine().Picture1->currentX(), 7);
    EXPECT_EQ(engine().Picture1->currentY(), 9);
    EXPECT_EQ(engine().Picture1->fontSize(), 12);
    EXPECT_TRUE(waits.empty());
  }
  prints.clear();
  line(u":omあ,10,300,20,200,10,30,0,1");
  EXPECT_TRUE(prints.empty()) << "a count below 1 prints nothing";
}

TEST_F(Effects, ScatterIsSeededFromTheClockAtEachCommand) {
  auto placesAt = [this](std::uint32_t now) {
    prints.clear();
    clock().now = now;
    line(u":omあ,0,600,0,400,10,30,6,1");
    std::vector<double> xs;
    for (const auto& p : prints) xs.push_back(p.x);
    return xs;
  };
  EXPECT_EQ(placesAt(5000), placesAt(5000));
  EXPECT_NE(placesAt(5000), placesAt(5123));
}

TEST_F(Effects, SlideLeavesATrailOnBothSurfacesAndHoldsAfterEachCopy) {
  engine().Picture1->setCurrentX(3);
  engine().Picture1->setCurrentY(4);
  engine().Picture_pool2->setCurrentX(30);
  engine().Picture_pool2->setCurrentY(40);
  const std::uint32_t t0 = clock().now;
  EXPECT_EQ(line(u":osあい,10,50,20,100,4,30"), 1);
  const std::vector<std::pair<double, double>> expected{{10, 20}, {20, 40}, {30, 60}, {40, 80}, {50, 100}};
  for (const char* surface : {"Picture1", "Picture_pool2"}) {
    const auto copies = on(surface);
    ASSERT_EQ(copies.size(), expected.size()) << surface;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      EXPECT_EQ(copies[i].x, expected[i].first) << surface << " copy " << i;
      EXPECT_EQ(copies[i].y, expected[i].second) << surface << " copy " << i;
      EXPECT_EQ(copies[i].text, u"あい");
    }
  }
  // Each copy on both surfaces, then its hold (which may be waited in slices).
  std::vector<std::size_t> drawnBeforeHold;
  for (const auto& w : waits)
    if (drawnBeforeHold.empty() || drawnBeforeHold.back() != w.printsBefore) drawnBeforeHold.push_back(w.printsBefore);
  EXPECT_EQ(drawnBeforeHold, (std::vector<std::size_t>{2, 4, 6, 8, 10}));
  EXPECT_EQ(clock().now - t0, 150u);
  // Both pens back at the screen's pen.
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get()}) {
    EXPECT_EQ(s->currentX(), 3);
    EXPECT_EQ(s->currentY(), 4);
  }
  prints.clear();
  line(u":osあ,0,10,0,10,3,0");
  ASSERT_EQ(on("Picture1").size(), 4u);
  EXPECT_EQ(on("Picture1")[1].x, 3) << "positions are rounded down";
  EXPECT_EQ(on("Picture1")[2].y, 6);
}

TEST_F(Effects, SlideHoldIsMeasuredAfterTheDrawing) {
  // Drawing that takes 7 ms per copy does not shorten the hold.
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get()})
    static_cast<RecordingSurface*>(s)->onPrint = [this] { clock().now += 7; };
  const std::uint32_t t0 = clock().now;
  line(u":osあ,0,40,0,40,2,30");
  // Three copies: two surfaces of 7 ms each, then 30 ms held from there on.
  EXPECT_EQ(clock().now - t0, 3u * (2 * 7 + 30));
}

TEST_F(Effects, ShiftEscDuringASlideEndsTheProgram) {
  reader->pf.keyboard.down = {vk::Shift, vk::Escape};
  line(u":osあ,0,40,0,40,4,500");
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(on("Picture1").size(), 1u);
}

TEST_F(Effects, ColourFadeGoesThroughFiftyOneColoursOnBothSurfaces) {
  engine().Picture1->setForeColor(kWhite);
  engine().Picture_pool2->setForeColor(0x123456);
  engine().Picture1->setCurrentX(5);
  engine().Picture1->setCurrentY(6);
  const std::uint32_t t0 = clock().now;
  EXPECT_EQ(line(u":ogあ,30,40,1000,0,255,10,20,255,0"), 1);
  for (const char* surface : {"Picture1", "Picture_pool2"}) {
    const auto copies = on(surface);
    ASSERT_EQ(copies.size(), 51u) << surface;
    for (const auto& p : copies) {
      EXPECT_EQ(p.x, 30);
      EXPECT_EQ(p.y, 40);
    }
    EXPECT_EQ(copies.front().colour, 0 + 256 * 10 + 65536 * 255);
    EXPECT_EQ(copies[25].colour, 128 + 256 * 15 + 65536 * 128);  // 127.5 rounds to the even 128
    EXPECT_EQ(copies.back().colour, 255 + 256 * 20);
  }
  EXPECT_EQ(waits.size(), 51u);
  EXPECT_EQ(clock().now - t0, 51u * 20);
  // The pen and the screen's colour are back, on both surfaces.
  for (Surface* s : {engine().Picture1.get(), engine().Picture_pool2.get()}) {
    EXPECT_EQ(s->foreColor(), kWhite);
    EXPECT_EQ(s->currentX(), 5);
    EXPECT_EQ(s->currentY(), 6);
  }
}

TEST_F(Effects, ColourFadeKeepsComponentsInTheirOwnByte) {
  line(u":ogあ,0,0,0,300,300,-5,-5,0,0");
  ASSERT_EQ(on("Picture1").size(), 51u);
  for (const auto& p : on("Picture1")) EXPECT_EQ(p.colour, 255);
}

TEST_F(Effects, ShakeShowsRaisedAndLevelFramesAndKeepsTheScreenAsBackground) {
  Surface& screen = *engine().Picture1;
  screen.setPicture(rowsPicture());
  std::vector<Colour> topRow;
  clock().onWait = [&](std::uint32_t) { topRow.push_back(screen.pixel(10, 0)); };
  const std::uint32_t t0 = clock().now;
  EXPECT_EQ(line(u":ot5,3,40"), 1);
  EXPECT_EQ(topRow, (std::vector<Colour>{grey(5), grey(0), grey(5), grey(0), grey(5), grey(0)}));
  EXPECT_EQ(clock().now - t0, 240u);
  EXPECT_EQ(screen.pixel(10, 0), grey(0)) << "the screen ends level";
  EXPECT_EQ(engine().Picture_pool->pixel(10, 7), grey(7)) << "the background buffer holds the screen";
}

TEST_F(Effects, FreezeMakesTheScreenTheBackground) {
  engine().Picture1->setPicture(rowsPicture());
  EXPECT_EQ(line(u":oc"), 1) << "a missing operand is 0";
  EXPECT_EQ(engine().Picture_pool->pixel(3, 9), grey(9));
  EXPECT_EQ(engine().Picture1->picture(), engine().Picture_pool->picture());
  EXPECT_TRUE(waits.empty());
}

TEST_F(Effects, ReplaySkipsEveryEffect) {
  engine().Picture1->setPicture(rowsPicture());
  const PicturePtr background = engine().Picture_pool->picture();
  st().ReplayMode = 1;
  for (const char16_t* text : {u":omあ,0,10,0,10,10,20,5,1", u":osあ,0,10,0,10,2,30", u":ogあ,0,0,500,0,255,0,0,0,0",
                               u":ot5,3,40", u":oc1"})
    EXPECT_EQ(line(text), 1);
  EXPECT_TRUE(prints.empty());
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(engine().Picture_pool->picture(), background);
}

TEST_F(Effects, HoldsAreKeptInFullAtEverySpeed) {
  st().FastText = 1;
  st().NoWait = 1;
  st().SkipMode = 1;
  st().RestrictedMode = 0;
  const std::uint32_t t0 = clock().now;
  line(u":osあ,0,10,0,10,2,30");  // 3 x 30
  line(u":ogあ,0,0,500,0,255,0,0,0,0");  // 51 x 10
  line(u":ot2,2,25");  // 4 x 25
  EXPECT_EQ(clock().now - t0, 90u + 510u + 100u);
}

TEST(EffectErrors, MissingCommaZeroStepsAndNonNumbersAreReported) {
  const auto lines = scenario({"テスト。"});
  struct Case {
    const char16_t* text;
    const char16_t* number;
  };
  const Case cases[] = {
      {u":omあ", u"'5'"},                 // no comma after the word
      {u":osword", u"'5'"},
      {u":og,", u"'5'"},                  // the first letter belongs to the word
      {u":osあ,0,10,0,10,0,5", u"'11'"},  // a slide in 0 steps
      {u":otx,2,3", u"'13'"},
      {u":ocx", u"'13'"},
  };
  int caseNo = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(caseNo++);
    EXPECT_NE(errorBoxFor(c.text, lines).find(c.number), std::u16string::npos);
  }
}

TEST(EffectErrors, AWordMayBeginWithAComma) {
  DataFolder folder;
  folder.writeScenario(scenario({"テスト。"}));
  Reader r(folder);
  r.start();
  std::vector<Print> prints;
  r.engine->Picture1 = std::make_unique<RecordingSurface>(std::move(r.engine->Picture1), prints);
  std::u16string text = u":os,,5,5,6,6,1,0";
  int16 tuzu = 0, goch = 0;
  r.run([&] { r.engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0].text, u",");  // the word is ","; the next comma ends it
  EXPECT_EQ(prints[0].x, 5);
}

}  // namespace
}  // namespace tova::test
