// The built-in pictures: dither tiles, wipe masks, read-back strip, icon.
#include "platform/qt/StoredPictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tova::qtp;

constexpr QRgb kWhitePx = 0xFFFFFFFF;
constexpr QRgb kBlackPx = 0xFF000000;

QRgb px(const QImage& img, int x, int y) {
  return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
}

// ---------------------------------------------------------------------------
// Dither tiles. Each rule is written here as the repeating cell it tiles
// with ('#' white, '.' black; row 0 first), independently of how the
// program computes it. 24 is a multiple of every cell size.

struct TileCase {
  int n;
  int whiteCount;
  std::vector<std::string> cell;
};

const std::vector<TileCase>& tileCases() {
  static const std::vector<TileCase> cases = {
      {1, 504, {".###", "####", "##.#", "####"}},
      {2, 432, {".#", "##", "#.", "##"}},
      {3, 384, {".##", "##.", "#.#"}},
      {4, 288, {"#.", ".#"}},
      {5, 192, {"#..", "..#", ".#."}},
      {6, 144, {".#", "..", "#.", ".."}},
      {7, 72, {"..#.", "....", "#...", "...."}},
      {8, 48, {"....", "....", "#...", "....", "....", "..#."}},
      {9, 18,
       {"........", "........", "#.......", "........", "........", "........", "....#...",
        "........"}},
  };
  return cases;
}

TEST(StoredPictures, DitherTilesFollowTheirRulesPixelByPixel) {
  for (const TileCase& tc : tileCases()) {
    SCOPED_TRACE("tile " + std::to_string(tc.n));
    const QImage img = makePattern1(tc.n);
    ASSERT_EQ(img.format(), QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(24, 24));
    const int h = static_cast<int>(tc.cell.size());
    const int w = static_cast<int>(tc.cell[0].size());
    int white = 0;
    int mismatches = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const QRgb want = tc.cell[y % h][x % w] == '#' ? kWhitePx : kBlackPx;
        const QRgb got = px(img, x, y);
        if (got == kWhitePx) ++white;
        if (got != want && mismatches++ < 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(white, tc.whiteCount);
  }
}

TEST(StoredPictures, DitherTileOutsideOneToNineIsNull) {
  EXPECT_TRUE(makePattern1(0).isNull());
  EXPECT_TRUE(makePattern1(10).isNull());
}

// ---------------------------------------------------------------------------
// Wipe masks. The cut of a row is the first column of the row's second
// colour: for the first mask the first black column, for the second the
// first white one.

struct MaskCase {
  bool second;
  QRgb firstColour;
  int min, q1, median, q3, max;
};

const MaskCase kMaskCases[] = {
    {false, kWhitePx, 126, 170, 194, 213, 298},
    {true, kBlackPx, 2, 87, 106, 130, 174},
};

// Reads the cut of every row; fails the test when a row is not exactly one
// run of the first colour followed by one run of the other.
std::vector<int> readCuts(const QImage& img, QRgb firstColour) {
  const QRgb secondColour = firstColour == kWhitePx ? kBlackPx : kWhitePx;
  std::vector<int> cuts;
  for (int y = 0; y < img.height(); ++y) {
    int changes = 0;
    int cut = -1;
    for (int x = 1; x < img.width(); ++x)
      if (px(img, x, y) != px(img, x - 1, y)) {
        ++changes;
        cut = x;
      }
    EXPECT_EQ(px(img, 0, y), firstColour) << "row " << y;
    EXPECT_EQ(px(img, img.width() - 1, y), secondColour) << "row " << y;
    EXPECT_EQ(changes, 1) << "row " << y;
    cuts.push_back(cut);
  }
  return cuts;
}

TEST(StoredPictures, WipeMasksHaveOneCutPerRowSpreadAsRequired) {
  for (const MaskCase& mc : kMaskCases) {
    SCOPED_TRACE(mc.second ? "second mask" : "first mask");
    const QImage img = makePattern2(mc.second);
    ASSERT_EQ(img.format(), QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(300, 190));
    for (int y = 0; y < 190; ++y)
      for (int x = 0; x < 300; ++x) {
        const QRgb c = px(img, x, y);
        ASSERT_TRUE(c == kWhitePx || c == kBlackPx) << "(" << x << ", " << y << ")";
      }

    std::vector<int> sorted = readCuts(img, mc.firstColour);
    ASSERT_EQ(sorted.size(), 190u);
    std::sort(sorted.begin(), sorted.end());
    // Quartiles are the medians of the lower and upper 95 rows.
    const double median = (sorted[94] + sorted[95]) / 2.0;
    const int q1 = sorted[47];
    const int q3 = sorted[142];
    EXPECT_GE(sorted.front(), mc.min);
    EXPECT_LE(sorted.front(), mc.min + 3);
    EXPECT_LE(sorted.back(), mc.max);
    EXPECT_GE(sorted.back(), mc.max - 3);
    EXPECT_NEAR(median, mc.median, 3.0);
    EXPECT_NEAR(q1, mc.q1, 3);
    EXPECT_NEAR(q3, mc.q3, 3);
  }
}

TEST(StoredPictures, WipeMaskCutsAreIrregularFromRowToRow) {
  for (const MaskCase& mc : kMaskCases) {
    SCOPED_TRACE(mc.second ? "second mask" : "first mask");
    const std::vector<int> cuts = readCuts(makePattern2(mc.second), mc.firstColour);
    ASSERT_EQ(cuts.size(), 190u);
    const std::set<int> distinct(cuts.begin(), cuts.end());
    EXPECT_GE(distinct.size(), 60u);

    // The edge goes back and forth many times instead of sloping one way.
    int turns = 0;
    int lastSign = 0;
    for (size_t i = 1; i < cuts.size(); ++i) {
      const int d = cuts[i] - cuts[i - 1];
      const int sign = (d > 0) - (d < 0);
      if (sign != 0 && lastSign != 0 && sign != lastSign) ++turns;
      if (sign != 0) lastSign = sign;
    }
    EXPECT_GE(turns, 30);
  }
}

TEST(StoredPictures, WipeMasksAreTheSameEveryTime) {
  // The wipes invert a mask and invert it back; a mask that changed between
  // builds would leave a different edge each time.
  EXPECT_EQ(makePattern2(false), makePattern2(false));
  EXPECT_EQ(makePattern2(true), makePattern2(true));
  EXPECT_NE(makePattern2(false), makePattern2(true));
}

// ---------------------------------------------------------------------------
// Read-back strip.

bool isBlue(QRgb c) { return qBlue(c) >= qRed(c) + 60 && qBlue(c) >= qGreen(c) + 30; }
bool isLight(QRgb c) { return qRed(c) >= 200 && qGreen(c) >= 200 && qBlue(c) >= 200; }

TEST(StoredPictures, ReadBackStripHasThreeBlueOvalButtonsWithLabels) {
  const QImage strip = makeReadBackStrip();
  ASSERT_EQ(strip.format(), QImage::Format_RGB32);
  ASSERT_EQ(strip.size(), QSize(362, 66));

  // Each button with the part of the strip the read-back input takes as that
  // button, in strip pixels (its click regions are given in points).
  struct ButtonCase {
    const char* name;
    QRect oval;
    double regionLeft, regionRight;
  };
  const ButtonCase buttons[] = {
      {"previous", kStripPrevButton, 10 * 4.0 / 3, 75 * 4.0 / 3},
      {"back", kStripBackButton, 75 * 4.0 / 3, 130 * 4.0 / 3},
      {"next", kStripNextButton, 130 * 4.0 / 3, 200 * 4.0 / 3},
  };
  for (const ButtonCase& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_GT(b.oval.left(), b.regionLeft);
    EXPECT_LT(b.oval.right() + 1, b.regionRight);
    EXPECT_TRUE(strip.rect().contains(b.oval));

    const double cx = b.oval.left() + b.oval.width() / 2.0;
    const double cy = b.oval.top() + b.oval.height() / 2.0;
    const double rx = b.oval.width() / 2.0 - 3, ry = b.oval.height() / 2.0 - 3;
    int inside = 0, blue = 0, light = 0;
    for (int y = b.oval.top(); y <= b.oval.bottom(); ++y)
      for (int x = b.oval.left(); x <= b.oval.right(); ++x) {
        const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        if (u * u + v * v > 1.0) continue;
        ++inside;
        if (isBlue(px(strip, x, y))) ++blue;
        if (isLight(px(strip, x, y))) ++light;
      }
    EXPECT_GT(blue, inside * 6 / 10) << blue << " of " << inside;
    EXPECT_GT(light, 15) << "no light label";

    // Oval, not a box: the corners of the bounding rectangle are panel.
    for (QPoint corner : {b.oval.topLeft(), b.oval.topRight(), b.oval.bottomLeft(),
                          b.oval.bottomRight()})
      EXPECT_FALSE(isBlue(px(strip, corner.x(), corner.y())))
          << corner.x() << ", " << corner.y();
  }

  // Between the buttons lies the panel, not more button.
  for (int x : {kStripPrevButton.right() + 4, kStripBackButton.right() + 4})
    EXPECT_FALSE(isBlue(px(strip, x, 33))) << "x " << x;
}

TEST(StoredPictures, ReadBackStripEndsWithAPlainGreyBox) {
  const QImage strip = makeReadBackStrip();
  ASSERT_EQ(strip.size(), QSize(362, 66));
  const QRect box = kStripPageBox;
  EXPECT_GT(box.left(), kStripNextButton.right());
  EXPECT_GE(box.right(), 350);
  // The page numbers are printed from about 273 pixels in, at 12 and 39
  // pixels down, 21 pixels high: they must land on the box.
  EXPECT_TRUE(box.contains(QRect(275, 12, 60, 48)));

  const QRect inner = box.adjusted(2, 2, -2, -2);
  const QRgb first = px(strip, inner.left(), inner.top());
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QRgb c = px(strip, x, y);
      ASSERT_EQ(c, first) << "not plain at (" << x << ", " << y << ")";
    }
  EXPECT_EQ(qRed(first), qGreen(first));
  EXPECT_EQ(qGreen(first), qBlue(first));
  EXPECT_GE(qRed(first), 128);
  EXPECT_LE(qRed(first), 224);
}

// ---------------------------------------------------------------------------
// Window icon.

TEST(StoredPictures, WindowIconUsesOnlyTheSixteenVgaColours) {
  const QImage icon = makeWindowIcon();
  ASSERT_EQ(icon.format(), QImage::Format_RGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const std::set<QRgb> vga = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                              0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                              0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                              0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  std::set<QRgb> used;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb c = px(icon, x, y);
      ASSERT_TRUE(vga.count(c)) << "(" << x << ", " << y << ") = " << std::hex << c;
      used.insert(c);
    }
  EXPECT_GE(used.size(), 4u) << "a picture, not a blank square";
}

}  // namespace
