// Text on a surface with the stand-ins of the Windows faces: widths, row
// heights, sizes, where the letters land, and which faces exist.
#include <gtest/gtest.h>

#include <string>

#include "core/Errors.h"
#include "core/TextCodec.h"
#include "platform/fake/FakePlatform.h"

namespace tova {
namespace {

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

// Where pixels of the colour lie.
Box boxOf(const Surface& s, Colour c) {
  Box b;
  for (int y = 0; y < s.pixelHeight(); ++y)
    for (int x = 0; x < s.pixelWidth(); ++x)
      if (s.pixel(x, y) == c) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class TextOnSurface : public ::testing::Test {
 protected:
  std::unique_ptr<Surface> make(ScaleMode scale, int w = 100, int h = 60) {
    auto s = pf.graphics.createSurface("text");
    s->setBorder(false);
    s->move(0, 0, w * 15, h * 15);
    s->setScale(scale);
    s->setBackColor(kBlack);
    s->setForeColor(kWhite);
    s->setFontName(u"ＭＳ 明朝");
    s->setFontSize(12);
    return s;
  }
  fake::FakePlatform pf;
};

TEST_F(TextOnSurface, WindowsFaceMetricsAtTwelvePoints) {
  const struct {
    ScaleMode scale;
    double full, half, row;
  } cases[] = {
      {ScaleMode::Points, 12, 6, 12},
      {ScaleMode::Pixels, 16, 8, 16},
      {ScaleMode::Twips, 240, 120, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    auto s = make(c.scale);
    EXPECT_EQ(s->textWidth(u"あ"), c.full);
    EXPECT_EQ(s->textWidth(u"漢"), c.full);
    EXPECT_EQ(s->textWidth(u"a"), c.half);
    EXPECT_EQ(s->textWidth(u"W"), c.half);
    EXPECT_EQ(s->textWidth(u"あいうえおかきくけこ"), 10 * c.full);
    EXPECT_EQ(s->textWidth(u"ab漢字"), 2 * c.half + 2 * c.full);
    EXPECT_EQ(s->textHeight(u"あ"), c.row);
    EXPECT_EQ(s->textHeight(u""), c.row);
  }
}

TEST_F(TextOnSurface, SizesSnapToWholePixels) {
  auto s = make(ScaleMode::Points);
  const struct {
    double set, read;
  } cases[] = {{12, 12}, {13, 12.75}, {9.75, 9.75}, {15.75, 15.75}, {24, 24}, {10, 9.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    s->setFontSize(c.set);
    EXPECT_EQ(s->fontSize(), c.read);
    // The row is as high as the size read back.
    EXPECT_EQ(s->textHeight(u"あ"), c.read);
  }
  // The bookmark screen's face: proportional, bold, 15.75 points.
  s->setFontName(u"ＭＳ Ｐ明朝");
  s->setFontSize(15.75);
  s->setFontStyle(FontStyle{true, false, false, false});
  EXPECT_EQ(s->textHeight(u"あ"), 15.75);
}

TEST_F(TextOnSurface, AFaceThatIsNotInstalledIsRefusedWithError380) {
  auto s = make(ScaleMode::Points);
  for (const char16_t* face : {u"NoSuchFace", u"", u"ＭＳ 明朝体"}) {
    try {
      s->setFontName(face);
      ADD_FAILURE() << "accepted a face that is not installed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), err::InvalidProperty);
    }
    EXPECT_EQ(s->fontName(), u"ＭＳ 明朝");
    EXPECT_EQ(s->textWidth(u"あ"), 12);
  }
  s->setFontName(u"ＭＳ ゴシック");
  EXPECT_EQ(s->fontName(), u"ＭＳ ゴシック");
  EXPECT_EQ(s->textWidth(u"あ"), 12);
}

TEST_F(TextOnSurface, InstalledFacesAreAnsweredTruthfully) {
  const struct {
    const char16_t* face;
    bool installed;
  } cases[] = {
      {u"ＭＳ 明朝", true},   {u"ＭＳ ゴシック", true},
      {u"ＭＳ Ｐ明朝", true}, {u"ＭＳ Ｐゴシック", true},
      {u"ＤＦ行書体", true},  {u"DejaVu Sans", true},
      {u"dejavu sans", true}, {u"IPAMincho", true},
      {u"NoSuchFace", false}, {u"", false},
      {u"ＭＳ 明朝X", false}, {u"Arial Unicode", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.face));
    EXPECT_EQ(pf.fonts.isInstalled(c.face), c.installed);
  }
}

TEST_F(TextOnSurface, LettersLandInTheirCellsAndTheLineBreakStartsTheNextRow) {
  auto s = make(ScaleMode::Points);
  s->print(u"■", false);
  EXPECT_EQ(s->currentX(), 12);
  EXPECT_EQ(s->currentY(), 0);
  Box first = boxOf(*s, kWhite);
  ASSERT_FALSE(first.empty());
  EXPECT_GE(first.left, 0);
  EXPECT_LE(first.right, 15);
  EXPECT_GE(first.top, 0);
  EXPECT_LE(first.bottom, 15);

  s->setForeColor(0x0000FF);
  s->print(u"■", true);  // the pen goes to x = 0 of the next row
  Box second = boxOf(*s, 0x0000FF);
  ASSERT_FALSE(second.empty());
  EXPECT_GE(second.left, 16);
  EXPECT_LE(second.right, 31);
  EXPECT_EQ(second.top, first.top);
  EXPECT_EQ(second.bottom, first.bottom);
  EXPECT_EQ(s->currentX(), 0);
  EXPECT_EQ(s->currentY(), 12);

  s->setForeColor(0x00FF00);
  s->print(u"■", false);
  Box third = boxOf(*s, 0x00FF00);
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(third.left, first.left);
  EXPECT_EQ(third.top, first.top + 16);

  // An empty text with a line break only moves to the next row.
  s->print(u"", true);
  EXPECT_EQ(s->currentX(), 0);
  EXPECT_EQ(s->currentY(), 24);
}

TEST_F(TextOnSurface, PrintDrawsAtThePenWithATransparentBackground) {
  auto s = make(ScaleMode::Pixels);
  s->setBackColor(0x00FF00);  // erases; what is not a letter stays green
  s->setCurrentX(40);
  s->setCurrentY(20);
  s->print(u"■", false);
  EXPECT_EQ(s->currentX(), 56);
  Box b = boxOf(*s, kWhite);
  ASSERT_FALSE(b.empty());
  EXPECT_GE(b.left, 40);
  EXPECT_LE(b.right, 55);
  EXPECT_GE(b.top, 20);
  EXPECT_LE(b.bottom, 35);
  EXPECT_EQ(s->pixel(40, 20), 0x00FF00);
  EXPECT_EQ(s->pixel(0, 0), 0x00FF00);
}

}  // namespace
}  // namespace tova
