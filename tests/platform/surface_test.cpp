// The drawing surface: block transfers with exact pixels, clipping, the
// keeps-drawing rules, borders and scales.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"

namespace tova {
namespace {

using Grid = std::vector<std::vector<Colour>>;

QRgb rgbOf(Colour c) {
  return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

PicturePtr pictureOf(const Grid& rows) {
  QImage img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, rgbOf(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
  return qtp::makePicture(img);
}

// A grid of distinct colours, so that any pixel out of place shows.
Grid distinct(int w, int h, Colour base) {
  Grid g(static_cast<std::size_t>(h), std::vector<Colour>(static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = base + y * 16 + x;
  return g;
}

Grid shown(const Surface& s) {
  Grid g(static_cast<std::size_t>(s.pixelHeight()), std::vector<Colour>(static_cast<std::size_t>(s.pixelWidth())));
  for (int y = 0; y < s.pixelHeight(); ++y)
    for (int x = 0; x < s.pixelWidth(); ++x)
      g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = s.pixel(x, y);
  return g;
}

Grid imageGrid(const PicturePtr& p) {
  const QImage& img = qtp::imageOf(*p);
  Grid g(static_cast<std::size_t>(img.height()), std::vector<Colour>(static_cast<std::size_t>(img.width())));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = qtp::fromQRgb(img.pixel(x, y));
  return g;
}

class SurfaceTest : public ::testing::Test {
 protected:
  // A borderless surface of w x h pixels in pixel scale.
  std::unique_ptr<Surface> make(int w, int h, bool keeps = true, Colour back = kWhite) {
    auto s = pf.graphics.createSurface("test");
    s->setBorder(false);
    s->move(0, 0, w * 15, h * 15);
    s->setScale(ScaleMode::Pixels);
    s->setKeepsDrawing(keeps);
    s->setBackColor(back);
    return s;
  }
  fake::FakePlatform pf;
};

TEST_F(SurfaceTest, RasterOperationsGiveExactPixels) {
  const Colour s = 0xCC55AA, d = 0x3366F0;
  const struct {
    RasterOp op;
    Colour result;
  } cases[] = {
      {RasterOp::Copy, 0xCC55AA}, {RasterOp::And, 0x0044A0},        {RasterOp::Or, 0xFF77FA},
      {RasterOp::Xor, 0xFF335A},  {RasterOp::InvertCopy, 0x33AA55}, {RasterOp::Black, 0x000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    auto src = make(2, 1);
    auto dst = make(3, 1);
    src->setPicture(pictureOf({{0x111111, s}}));
    dst->setPicture(pictureOf({{d, d, d}}));
    dst->blt(1, 0, 1, 1, *src, 1, 0, c.op);
    EXPECT_EQ(dst->pixel(0, 0), d);
    EXPECT_EQ(dst->pixel(1, 0), c.result);
    EXPECT_EQ(dst->pixel(2, 0), d);
    // The stored pixel is opaque, whatever the operation did to the top byte.
    // (The picture is held: currentImage() may hand out the only owner.)
    const PicturePtr current = dst->currentImage();
    const QImage& img = qtp::imageOf(*current);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(img.constScanLine(0))[1], 0xFF000000u | rgbOf(c.result));
  }
}

TEST_F(SurfaceTest, InvertThenAndThenXorRestore) {
  // The sequences the transitions use: XOR twice gives the destination back,
  // AND with white keeps it, AND with black clears it.
  auto dst = make(2, 2);
  auto src = make(2, 2);
  const Grid start = {{0x123456, 0xABCDEF}, {0x000000, 0xFFFFFF}};
  dst->setPicture(pictureOf(start));
  src->setPicture(pictureOf({{0x0F0F0F, 0xF0F0F0}, {0x555555, 0xAAAAAA}}));
  dst->blt(0, 0, 2, 2, *src, 0, 0, RasterOp::Xor);
  EXPECT_NE(shown(*dst), start);
  dst->blt(0, 0, 2, 2, *src, 0, 0, RasterOp::Xor);
  EXPECT_EQ(shown(*dst), start);
  src->setPicture(pictureOf({{kWhite, kBlack}, {kWhite, kBlack}}));
  dst->blt(0, 0, 2, 2, *src, 0, 0, RasterOp::And);
  EXPECT_EQ(shown(*dst), (Grid{{0x123456, 0}, {0x000000, 0}}));
}

TEST_F(SurfaceTest, BlockTransfersClipAtEveryEdgeOfBothSurfaces) {
  struct Case {
    const char* what;
    int x, y, w, h, sx, sy;
  };
  const Case cases[] = {
      {"inside", 1, 1, 2, 2, 0, 0},
      {"left of the destination", -1, 0, 3, 2, 0, 0},
      {"above the destination", 0, -2, 2, 4, 1, 0},
      {"right of the destination", 3, 1, 3, 2, 0, 0},
      {"below the destination", 1, 3, 2, 5, 0, 0},
      {"left of the source", 1, 1, 3, 2, -1, 0},
      {"above the source", 0, 0, 2, 3, 0, -2},
      {"right of the source", 0, 0, 3, 2, 2, 0},
      {"below the source", 0, 0, 2, 3, 0, 2},
      {"larger than both", -2, -2, 9, 9, -1, -1},
      {"wholly outside the destination", 4, 0, 2, 2, 0, 0},
      {"wholly outside the source", 0, 0, 2, 2, 3, 0},
      {"empty", 1, 1, 0, 2, 0, 0},
      {"negative size", 2, 2, -1, -1, 0, 0},
      // Coordinates a story can give: the clipping must not overflow.
      {"extreme destination", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {"extreme source", 0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
      {"extreme both ways", INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
      {"huge size from the corner", -1, -1, INT_MAX, INT_MAX, -1, -1},
      {"far left, far source", INT_MIN + 1, 0, INT_MAX, 2, INT_MAX, 0},
  };
  const Grid srcGrid = distinct(3, 3, 0x100000);
  const Grid dstGrid = distinct(4, 4, 0x200000);
  for (RasterOp op : {RasterOp::Copy, RasterOp::Black}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (op == RasterOp::Black ? " (black)" : " (copy)"));
      auto src = make(3, 3);
      auto dst = make(4, 4);
      src->setPicture(pictureOf(srcGrid));
      dst->setPicture(pictureOf(dstGrid));
      dst->blt(c.x, c.y, c.w, c.h, *src, c.sx, c.sy, op);
      // A destination pixel changes when it lies in the rectangle, and (for a
      // copy) its source pixel lies inside the source.
      Grid want = dstGrid;
      for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 4; ++X) {
          const std::int64_t x0 = c.x, y0 = c.y;
          if (X < x0 || X >= x0 + c.w || Y < y0 || Y >= y0 + c.h) continue;
          const std::int64_t SX = std::int64_t{c.sx} + X - x0, SY = std::int64_t{c.sy} + Y - y0;
          if (op == RasterOp::Black) {
            want[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] = kBlack;
          } else if (SX >= 0 && SX < 3 && SY >= 0 && SY < 3) {
            want[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] =
                srcGrid[static_cast<std::size_t>(SY)][static_cast<std::size_t>(SX)];
          }
        }
      EXPECT_EQ(shown(*dst), want);
      EXPECT_EQ(shown(*src), srcGrid);
    }
  }
}

TEST_F(SurfaceTest, OverlappingCopyWithinOneSurfaceReadsTheOldPixels) {
  const Colour a = 0x0000AA, b = 0x0000BB, c = 0x0000CC, d = 0x0000DD;
  const struct {
    const char* what;
    int x, y, w, h, sx, sy;
    Grid want;
  } cases[] = {
      {"right by one", 1, 0, 3, 2, 0, 0, {{a, a, b, c}, {d, d, c, b}}},
      {"left by one", 0, 0, 3, 2, 1, 0, {{b, c, d, d}, {c, b, a, a}}},
      {"down by one", 0, 1, 4, 1, 0, 0, {{a, b, c, d}, {a, b, c, d}}},
      {"onto itself", 0, 0, 4, 2, 0, 0, {{a, b, c, d}, {d, c, b, a}}},
  };
  for (bool keeps : {true, false}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (keeps ? "" : ", not keeping"));
      auto s = make(4, 2, keeps);
      s->setPicture(pictureOf({{a, b, c, d}, {d, c, b, a}}));
      s->blt(k.x, k.y, k.w, k.h, *s, k.sx, k.sy, RasterOp::Copy);
      EXPECT_EQ(shown(*s), k.want);
    }
  }
}

TEST_F(SurfaceTest, DrawingOnAKeepingSurfaceStaysInItsImage) {
  auto black = make(1, 1, true, kBlack);
  auto s = make(3, 1, true);
  s->blt(1, 0, 1, 1, *black, 0, 0, RasterOp::Copy);
  const Grid drawn = {{kWhite, kBlack, kWhite}};
  EXPECT_EQ(shown(*s), drawn);
  EXPECT_EQ(imageGrid(s->currentImage()), drawn);
  s->refresh();
  EXPECT_EQ(shown(*s), drawn);
  // Switching keeping off leaves what was drawn as what shows, and a repaint
  // or a clear shows that image again.
  s->setKeepsDrawing(false);
  EXPECT_EQ(shown(*s), drawn);
  s->blt(0, 0, 1, 1, *black, 0, 0, RasterOp::Copy);
  EXPECT_EQ(shown(*s), (Grid{{kBlack, kBlack, kWhite}}));
  EXPECT_EQ(imageGrid(s->currentImage()), drawn);
  s->refresh();
  EXPECT_EQ(shown(*s), drawn);
  s->blt(2, 0, 1, 1, *black, 0, 0, RasterOp::Copy);
  s->clear();
  EXPECT_EQ(shown(*s), drawn);
}

TEST_F(SurfaceTest, DrawingOnASurfaceThatDoesNotKeepShowsUntilTheNextRepaint) {
  auto black = make(1, 1, true, kBlack);
  const Grid picture = {{0x00FF00, 0x00FF00}};
  const Grid drawn = {{kBlack, 0x00FF00}};
  struct Case {
    const char* what;
    std::function<void(Surface&)> after;
    Grid want;
  };
  const Case cases[] = {
      {"repaint", [](Surface& s) { s.refresh(); }, picture},
      {"clear", [](Surface& s) { s.clear(); }, picture},
      {"new picture",
       [&](Surface& s) {
         s.setPicture(pictureOf({{0x0000FF, 0x0000FF}}));
       },
       Grid{{0x0000FF, 0x0000FF}}},
      {"moving the pen", [](Surface& s) { s.setCurrentX(1); }, drawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = make(2, 1, false);
    s->setPicture(pictureOf(picture));
    s->blt(0, 0, 1, 1, *black, 0, 0, RasterOp::Copy);
    EXPECT_EQ(shown(*s), drawn);
    EXPECT_EQ(imageGrid(s->currentImage()), picture);
    c.after(*s);
    EXPECT_EQ(shown(*s), c.want);
  }
}

TEST_F(SurfaceTest, AClearRepaintsASurfaceThatDoesNotKeepOnlyWhenSomethingWasDrawnSince) {
  auto black = make(1, 1, true, kBlack);
  auto s = make(2, 1, false, 0x0000FF);
  auto& image = dynamic_cast<qtp::ImageSurface&>(*s);
  int repaints = 0;
  image.changed = [&](const QRect&) { ++repaints; };
  s->setCurrentX(5);
  s->clear();  // nothing drawn: the screen already shows the background
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(s->currentX(), 0);
  s->blt(0, 0, 1, 1, *black, 0, 0, RasterOp::Copy);
  repaints = 0;
  s->clear();
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(shown(*s), (Grid{{0x0000FF, 0x0000FF}}));
  repaints = 0;
  s->clear();  // and once more: nothing new to show
  EXPECT_EQ(repaints, 0);
  image.changed = nullptr;
}

TEST_F(SurfaceTest, ClearShowsThePictureAgainAndPutsThePenHome) {
  auto black = make(1, 1, true, kBlack);
  auto s = make(2, 1, true, 0x0000FF);
  s->setPicture(pictureOf({{0x00FF00}}));  // smaller than the surface: the rest is background
  EXPECT_EQ(shown(*s), (Grid{{0x00FF00, 0x0000FF}}));
  s->blt(0, 0, 2, 1, *black, 0, 0, RasterOp::Copy);
  s->setCurrentX(7);
  s->setCurrentY(3);
  s->clear();
  EXPECT_EQ(shown(*s), (Grid{{0x00FF00, 0x0000FF}}));
  EXPECT_EQ(s->currentX(), 0);
  EXPECT_EQ(s->currentY(), 0);
  s->setPicture(nullptr);
  EXPECT_EQ(shown(*s), (Grid{{0x0000FF, 0x0000FF}}));
}

TEST_F(SurfaceTest, APictureThatFillsTheSurfaceIsNeverChangedByDrawingOnIt) {
  // Such a surface shares the picture's pixels until something is drawn; the
  // drawing must land on the surface alone, for every way of drawing.
  const Grid start = distinct(3, 2, 0x102030);
  const PicturePtr picture = pictureOf(start);
  auto black = make(3, 2, true, kBlack);
  const std::function<void(Surface&)> draws[] = {
      [&](Surface& s) { s.blt(0, 0, 2, 1, *black, 0, 0, RasterOp::Copy); },
      [&](Surface& s) { s.blt(1, 1, 1, 1, s, 0, 0, RasterOp::Xor); },
      [&](Surface& s) { s.blt(0, 0, 3, 2, s, 0, 0, RasterOp::InvertCopy); },
  };
  for (bool keeps : {true, false}) {
    for (std::size_t i = 0; i < std::size(draws); ++i) {
      SCOPED_TRACE(std::to_string(i) + (keeps ? " keeping" : " not keeping"));
      auto s = make(3, 2, keeps);
      auto other = make(3, 2, true);
      s->setPicture(picture);
      other->setPicture(picture);
      ASSERT_EQ(shown(*s), start);
      draws[i](*s);
      EXPECT_NE(shown(*s), start);
      EXPECT_EQ(imageGrid(picture), start);
      EXPECT_EQ(shown(*other), start);
      s->clear();
      EXPECT_EQ(shown(*s), start);
    }
  }
}

TEST_F(SurfaceTest, BorderTakesTwoPixelsOnEachSide) {
  auto s = pf.graphics.createSurface("pattern");
  s->move(0, 0, 420, 420);
  s->setBorder(true);
  EXPECT_EQ(s->pixelWidth(), 24);
  EXPECT_EQ(s->pixelHeight(), 24);
  s->setBorder(false);
  EXPECT_EQ(s->pixelWidth(), 28);
  EXPECT_EQ(s->pixelHeight(), 28);
  // A slot grows to its picture plus the border.
  auto slot = pf.graphics.createSurface("slot");
  slot->move(0, 0, 255, 255);
  slot->setBorder(true);
  slot->setAutoSize(true);
  slot->setPicture(pictureOf(distinct(40, 30, 0)));
  EXPECT_EQ(slot->pixelWidth(), 40);
  EXPECT_EQ(slot->pixelHeight(), 30);
  EXPECT_EQ(slot->width(), 44 * 15);
  EXPECT_EQ(slot->height(), 34 * 15);
  EXPECT_EQ(shown(*slot), distinct(40, 30, 0));
}

TEST_F(SurfaceTest, AHiddenSurfaceWithNothingOnItReadsAsItsBackgroundWhateverIsAskedFirst) {
  // A hidden surface with no picture and no drawing is made only when it is
  // drawn on, read or shown: every way in finds the background colour.
  const Colour back = 0x203040;
  for (int way = 0; way < 5; ++way) {
    SCOPED_TRACE(way);
    auto s = make(6, 4, true, back);
    s->setVisible(false);
    s->setBackColor(back);  // made afresh while hidden
    s->move(0, 0, 8 * 15, 5 * 15);  // resized while nothing is on it
    ASSERT_EQ(s->pixelWidth(), 8);
    ASSERT_EQ(s->pixelHeight(), 5);
    Grid want(5, std::vector<Colour>(8, back));
    auto other = make(8, 5, true, kBlack);
    switch (way) {
      case 0: break;  // read at once
      case 1:
        other->blt(0, 0, 8, 5, *s, 0, 0, RasterOp::Copy);
        EXPECT_EQ(shown(*other), want);
        break;
      case 2:
        EXPECT_EQ(imageGrid(s->currentImage()), want);
        break;
      case 3:
        s->blt(2, 1, 1, 1, *other, 0, 0, RasterOp::Copy);
        want[1][2] = kBlack;
        break;
      case 4:
        s->setVisible(true);
        break;
    }
    EXPECT_EQ(shown(*s), want);
    // Drawn on, it keeps what was drawn through a move to the same size.
    auto ink = make(1, 1, true, kBlack);
    s->blt(0, 0, 1, 1, *ink, 0, 0, RasterOp::Copy);
    want[0][0] = kBlack;
    s->move(15, 15, 8 * 15, 5 * 15);
    EXPECT_EQ(shown(*s), want);
  }
}

TEST_F(SurfaceTest, ThePenFollowsTheScale) {
  const struct {
    ScaleMode scale;
    double x, y;
    int px, py;
  } cases[] = {
      {ScaleMode::Pixels, 5, 1, 5, 1},
      {ScaleMode::Points, 3, 6, 4, 8},   // 1 point = 4/3 pixel
      {ScaleMode::Twips, 30, 45, 2, 3},  // 15 twips = 1 pixel
  };
  const PicturePtr dot = pictureOf({{0x0000FF}});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    auto s = make(8, 10);
    s->setScale(c.scale);
    s->paintPicture(dot, c.x, c.y);
    Grid want = shown(*make(8, 10));
    want[static_cast<std::size_t>(c.py)][static_cast<std::size_t>(c.px)] = 0x0000FF;
    EXPECT_EQ(shown(*s), want);
  }
}

}  // namespace
}  // namespace tova
