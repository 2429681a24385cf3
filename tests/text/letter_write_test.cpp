// The glyph renderer: the drop shadow and its order, fast drawing, the
// narrowing and the row ends.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

class LetterWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeScenario(scenario({"x"}));
    reader = std::make_unique<Reader>(folder);
    reader->run([this] { reader->engine->Form_Load(); });
    for (Surface* s : {screen(), layer()}) {
      s->setPicture(nullptr);
      s->setForeColor(kWhite);
      s->setCurrentX(0);
      s->setCurrentY(0);
    }
  }
  Surface* screen() { return reader->engine->Picture1.get(); }
  Surface* layer() { return reader->engine->Picture_pool2.get(); }
  void write(const std::u16string& letter, float mode) {
    reader->run([&] { reader->engine->Letter_write(letter, mode); });
  }
  EngineState& st() { return reader->st(); }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

// Counts pixels of a colour in a pixel rectangle.
int count(const Surface& s, Colour c, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += s.pixel(x, y) == c;
  return n;
}

TEST_F(LetterWrite, ShadowLiesUnderTheLetterOnBothSurfaces) {
  constexpr Colour kRed = 0x0000FF;
  st().TextEffect = 3;  // points: 4 pixels
  st().ShadowColor = kRed;
  write(u"■", 0);
  for (Surface* s : {screen(), layer()}) {
    // The letter covers its own square; the shadow shows only where it sticks
    // out right of and below the letter.
    EXPECT_GT(count(*s, kWhite, 2, 2, 12, 12), 100) << s->name();
    EXPECT_EQ(count(*s, kRed, 2, 2, 10, 10), 0) << s->name();
    EXPECT_GT(count(*s, kRed, 14, 6, 4, 10), 10) << s->name();
    EXPECT_DOUBLE_EQ(s->currentX(), 12) << s->name();
    EXPECT_DOUBLE_EQ(s->currentY(), 0) << s->name();
  }
}

TEST_F(LetterWrite, FastDrawingMovesTheScreenPenWithoutPainting) {
  st().FastText = 1;
  st().RestrictedMode = 0;
  st().LetterNarrowing = 2;
  // 15 points is a whole 20 pixels, so a full-width letter advances exactly 15.
  screen()->setFontSize(15);
  layer()->setFontSize(15);
  for (const char16_t* letter : {u"あ", u"い", u"う"}) write(letter, 0);
  EXPECT_DOUBLE_EQ(screen()->currentX(), 3 * 13);
  EXPECT_DOUBLE_EQ(layer()->currentX(), 3 * 13);
  EXPECT_EQ(count(*screen(), kWhite, 0, 0, 70, 22), 0);
  EXPECT_GT(count(*layer(), kWhite, 0, 0, 70, 22), 30);
}

TEST_F(LetterWrite, RowEndsPutBothPensAtTheMargin) {
  st().TextLeft = 25;
  write(u"  》", 1);
  for (Surface* s : {screen(), layer()}) {
    EXPECT_DOUBLE_EQ(s->currentX(), 25);
    EXPECT_DOUBLE_EQ(s->currentY(), 12);
  }
  // Mode 3 paints on the screen only but ends the row on the text layer too.
  write(u"あ", 3);
  EXPECT_DOUBLE_EQ(layer()->currentY(), 24);
  EXPECT_DOUBLE_EQ(screen()->currentY(), 24);
  EXPECT_EQ(count(*layer(), kWhite, 33, 16, 16, 16), 0);
  EXPECT_GT(count(*screen(), kWhite, 33, 16, 16, 16), 20);
}

}  // namespace
}  // namespace tova::test
