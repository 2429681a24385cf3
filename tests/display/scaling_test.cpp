// The arithmetic of showing the story's screen on a real one: the scale rule
// of the full-screen sizes, the zoom at start, and the mouse positions mapped
// back through the scaling so that every region answers as at scale 1.
#include <gtest/gtest.h>

#include <cmath>

#include "display/Scaling.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/ScreenView.h"

namespace tova::test {
namespace {

using display::View;

TEST(Scaling, FullScreenScaleRule) {
  struct Case {
    int vw, vh, mw, mh;
    double scale;
    double left, top;
  };
  const Case cases[] = {
      {800, 600, 1920, 1080, 1.8, 240, 0},      // smooth: 1 would fill only 56 %
      {640, 480, 1920, 1080, 2.25, 240, 0},     // 2 is 89 % of 2.25: not enough
      {1024, 768, 1920, 1080, 1.40625, 240, 0},
      {640, 480, 2560, 1440, 3, 320, 0},        // exactly whole
      {800, 600, 2560, 1440, 2.4, 320, 0},
      {640, 480, 1400, 1050, 2, 60, 45},        // 2 is 91 % of 2.1875: sharp, black all round
      {800, 600, 1680, 1260, 2, 40, 30},        // 2 is 95 % of 2.1
      {800, 600, 1280, 1024, 1.6, 0, 32},       // bars above and below
      {640, 480, 1280, 1024, 2, 0, 32},
      {1024, 768, 1024, 768, 1, 0, 0},
      {640, 480, 3840, 2160, 4.5, 480, 0},
      {1024, 768, 800, 600, 0.78125, 0, 0},     // larger than the monitor: shrunk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vw << "x" << c.vh << " on " << c.mw << "x" << c.mh);
    const View v = display::fitToMonitor(c.vw, c.vh, c.mw, c.mh);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_EQ(v.left, c.left);
    EXPECT_EQ(v.top, c.top);
    EXPECT_EQ(v.sharp(), c.scale == std::floor(c.scale) && c.scale >= 1);
    EXPECT_LE(v.left * 2 + c.vw * v.scale, c.mw + 0.5);
    EXPECT_LE(v.top * 2 + c.vh * v.scale, c.mh + 0.5);
  }
}

TEST(Scaling, StartZoomLeavesRoomToSpare) {
  struct Case {
    int aw, ah, zoom;
  };
  const Case cases[] = {
      {2560, 1600, 2}, {2560, 1560, 2}, {1920, 1080, 1}, {1920, 1040, 1}, {1366, 728, 1},
      {3840, 2160, 3}, {2880, 1800, 3}, {1024, 768, 1},  {640, 480, 1},   {0, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(display::startZoom(c.aw, c.ah, 701, 513), c.zoom) << c.aw << "x" << c.ah;
  EXPECT_EQ(display::parseZoom("2"), 2);
  EXPECT_EQ(display::parseZoom("3"), 3);
  for (const char* bad : {"", "0", "4", "2x", " 2", "-1"}) EXPECT_EQ(display::parseZoom(bad), 0) << bad;
  EXPECT_EQ(display::parseZoom(nullptr), 0);
}

TEST(WindowZoom, AZoomAskedForFallsBackToTheLargestThatFits) {
  // The window with its frame is 701 x 513 story pixels.
  const struct {
    int asked, aw, ah, zoom;
  } cases[] = {
      {2, 1280, 770, 1}, {3, 1280, 770, 1}, {2, 1920, 1050, 2}, {3, 1920, 1050, 2},
      {3, 2160, 1600, 3}, {1, 640, 480, 1}, {2, 1402, 1026, 2}, {2, 1401, 1026, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(display::fittingZoom(c.asked, c.aw, c.ah, 701, 513), c.zoom) << c.asked << " on " << c.aw << "x" << c.ah;
}

// The screen surface laid out as the engine lays it out in each screen mode.
struct Layout {
  const char* name;
  int vw, vh;  // the virtual screen; 0: the normal window
  double left, top;
  bool border;
};

class MouseMapping : public ::testing::Test {
 protected:
  qtp::QtFonts fonts;
};

TEST_F(MouseMapping, EveryDevicePixelOfAStoryPixelAnswersAsAtScaleOne) {
  const Layout layouts[] = {
      {"window", 0, 0, 0, 0, true},
      {"640x480", 640, 480, (640 * 15 - 10450) / 2.0, 50, false},
      {"800x600", 800, 600, (800 * 15 - 10450) / 2.0, (600 * 15 - 7002) / 3.0, false},
      {"1024x768", 1024, 768, (1024 * 15 - 10450) / 2.0, (768 * 15 - 7002) / 3.0, false},
  };
  const int monitors[][2] = {{1920, 1080}, {2560, 1440}, {1366, 768}, {1280, 1024}};
  // Points of the screen in its drawing area's pixels: the corners, a choice
  // row, the read-back strip's three buttons.
  const int points[][2] = {{0, 0}, {696, 466}, {40, 200}, {30, 410}, {130, 410}, {190, 420}, {350, 233}};

  for (const auto& layout : layouts) {
    qtp::ImageSurface screen("Picture1", fonts);
    screen.setScale(ScaleMode::Points);
    screen.move(layout.left, layout.top, 10450, 7002);
    screen.setBorder(layout.border);
    const int inset = layout.border ? 2 : 0;
    std::vector<View> views;
    if (layout.vw == 0) {
      for (int z = 1; z <= 3; ++z) views.push_back(View{static_cast<double>(z), 0, 0});
    } else {
      for (const auto& m : monitors) views.push_back(display::fitToMonitor(layout.vw, layout.vh, m[0], m[1]));
    }
    for (const View& v : views) {
      for (double dpr : {1.0, 2.0}) {
        for (const auto& p : points) {
          SCOPED_TRACE(testing::Message() << layout.name << " scale " << v.scale << " ratio " << dpr << " at " << p[0]
                                          << "," << p[1]);
          // The story pixel in the client area, and the device pixels of its square.
          const QRect r = qtp::storyRectOf(screen);
          const double sx = r.x() + inset + p[0], sy = r.y() + inset + p[1];
          // The device pixels whose centres lie on the story pixel: its first and last.
          const double x0 = std::ceil(v.deviceX(sx) - 0.5), x1 = std::ceil(v.deviceX(sx + 1) - 0.5) - 1;
          const double y0 = std::ceil(v.deviceY(sy) - 0.5), y1 = std::ceil(v.deviceY(sy + 1) - 0.5) - 1;
          ASSERT_LE(x0, x1);
          const QPointF atScaleOne(p[0] * 0.75, p[1] * 0.75);  // points, as a click at scale 1 gives
          for (double dx : {x0, x1})
            for (double dy : {y0, y1}) {
              // Any position inside the device pixel, in logical pixels.
              const QPointF logical((dx + 0.25) / dpr, (dy + 0.75) / dpr);
              EXPECT_EQ(qtp::surfacePoint(v, dpr, screen, logical), atScaleOne);
            }
        }
      }
    }
  }
}

TEST_F(MouseMapping, SurfacesAreCoveredEdgeToEdge) {
  // The rectangle a surface is painted in is the one its pixels map from.
  qtp::ImageSurface screen("Picture1", fonts);
  screen.move((800 * 15 - 10450) / 2.0, (600 * 15 - 7002) / 3.0, 10450, 7002);
  screen.setBorder(false);
  const View v = display::fitToMonitor(800, 600, 1920, 1080);
  const QRect placed = qtp::logicalRect(v, 1.0, qtp::storyRectOf(screen));
  EXPECT_EQ(qtp::storyPoint(v, 1.0, placed.topLeft()), qtp::storyRectOf(screen).topLeft());
  EXPECT_EQ(qtp::storyPoint(v, 1.0, QPointF(placed.right(), placed.bottom())),
            qtp::storyRectOf(screen).bottomRight());
  // Above the virtual screen (a bar) lies above its first row.
  const View bars = display::fitToMonitor(800, 600, 1280, 1024);
  EXPECT_LT(bars.storyY(0), 0);
  EXPECT_EQ(bars.storyY(bars.top), 0);
}

}  // namespace
}  // namespace tova::test
