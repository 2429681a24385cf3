// The transitions on the virtual clock: what each step puts on the screen,
// how long each step is held, and what each routine leaves in the buffers.
#include <gtest/gtest.h>

#include <algorithm>

#include "picture/PictureTestSupport.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

constexpr int kOld = 0x40;  // tag of the old screen
constexpr int kNew = 0x80;  // tag of the new picture in the background buffer
constexpr Colour kWhiteC = 0xFFFFFF;

// Dither tiles 1 and 8, as their rules read (24 is a multiple of every cell,
// so the rule holds across the whole tiled screen).
bool tile1White(int x, int y) { return !((y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2)); }
bool tile8White(int x, int y) { return (y % 6 == 2 && x % 4 == 0) || (y % 6 == 5 && x % 4 == 2); }

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    reader = std::make_unique<Reader>(folder);
    reader->run([this] { e().Form_Load(); });
    W = e().Picture1->pixelWidth();
    H = e().Picture1->pixelHeight();
    // As a picture command leaves them: the old screen on Picture1, which
    // keeps drawing; the new picture in the buffer and the text layer.
    e().Picture1->setPicture(picture(coded(800, 560, kOld)));
    e().Picture1->setKeepsDrawing(true);
    e().Picture_pool->setPicture(picture(coded(800, 560, kNew)));
    e().Picture_pool2->setPicture(picture(coded(800, 560, kNew)));
    // Every repaint costs 7 ms of drawing time on the virtual clock.
    screen().repaintNow = [this](bool) {
      ++repaints;
      pf().clock.now += 7;
    };
    pf().clock.onWait = [this](std::uint32_t deadline) {
      holds.push_back(static_cast<int>(deadline - stepStart));
      stepStart = deadline;
      repaintsAtWait.push_back(repaints);
      steps.emplace_back(*e().Picture1);
    };
  }
  void run(void (Engine::*routine)()) {
    stepStart = pf().clock.now;
    const std::uint32_t begin = pf().clock.now;
    reader->run([&] { (e().*routine)(); });
    elapsed = static_cast<int>(pf().clock.now - begin);
  }
  Engine& e() { return *reader->engine; }
  fake::FakePlatform& pf() { return reader->pf; }
  qtp::ImageSurface& screen() { return dynamic_cast<qtp::ImageSurface&>(*e().Picture1); }
  Pixels screenNow() { return Pixels(*e().Picture1); }
  int check(const Pixels& p, const std::function<Colour(int, int)>& want, const std::string& what) {
    return mismatches(p, W, H, want, what);
  }
  static Colour oldAt(int x, int y) { return codedColour(x, y, kOld); }
  static Colour newAt(int x, int y) { return codedColour(x, y, kNew); }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
  int W = 0, H = 0;
  int repaints = 0;
  std::uint32_t stepStart = 0;
  int elapsed = 0;
  std::vector<int> holds;
  std::vector<int> repaintsAtWait;
  std::vector<Pixels> steps;  // the screen as each hold begins
};

using Routine = void (Engine::*)();
struct Timing {
  const char* name;
  Routine routine;
  int steps;      // shown steps, each held
  int hold;       // ms per step
  int finalHold;  // ms, 0 for none
};
const Timing kTimings[] = {
    {"Draw_0", &Engine::Draw_0, 0, 0, 0},       {"Draw_1", &Engine::Draw_1, 38, 30, 0},
    {"Draw_2", &Engine::Draw_2, 7, 30, 0},      {"Draw_3", &Engine::Draw_3, 8, 300, 300},
    {"Draw_4", &Engine::Draw_4, 8, 120, 120},   {"Draw_5", &Engine::Draw_5, 26, 40, 0},
    {"Draw_6", &Engine::Draw_6, 8, 120, 120},   {"Draw_7", &Engine::Draw_7, 6, 50, 0},
    {"Draw_8", &Engine::Draw_8, 12, 80, 120},   {"Draw_9", &Engine::Draw_9, 12, 80, 120},
    {"Draw_10", &Engine::Draw_10, 12, 80, 120}, {"Draw_11", &Engine::Draw_11, 12, 80, 120},
};

TEST_F(Transitions, StepsAndHoldsCountFromTheStartOfEachStep) {
  for (const Timing& t : kTimings) {
    SCOPED_TRACE(t.name);
    holds.clear();
    repaintsAtWait.clear();
    steps.clear();
    repaints = 0;
    run(t.routine);
    std::vector<int> want(static_cast<std::size_t>(t.steps), t.hold);
    if (t.finalHold > 0) want.push_back(t.finalHold);
    // Drawing time (7 ms per repaint here) is part of each hold, never added to it.
    EXPECT_EQ(holds, want);
    // Each step is on screen before its hold begins.
    for (int i = 0; i < t.steps; ++i) EXPECT_EQ(repaintsAtWait[static_cast<std::size_t>(i)], i + 1) << "step " << i;
    // The routines with a final hold show the full picture after it; the cut
    // shows once. Only that last repaint comes on top of the holds.
    const int finalShow = (t.finalHold > 0 || t.steps == 0) ? 1 : 0;
    EXPECT_EQ(repaints, t.steps + finalShow);
    EXPECT_EQ(elapsed, t.steps * t.hold + t.finalHold + 7 * finalShow);
    EXPECT_FALSE(reader->engine->ended());
  }
}

TEST_F(Transitions, HoldsAreMinimumsEvenWhenDrawingIsSlow) {
  // A repaint that takes longer than the hold lengthens the step; it never
  // makes the next step shorter.
  screen().repaintNow = [this](bool) { pf().clock.now += 45; };
  holds.clear();
  const std::uint32_t begin = pf().clock.now;
  reader->run([this] { e().Draw_1(); });
  EXPECT_EQ(static_cast<int>(pf().clock.now - begin), 38 * 45);
}

TEST_F(Transitions, CutShowsTheNewPictureAtOnce) {
  run(&Engine::Draw_0);
  EXPECT_EQ(pf().clock.waits, 0);
  EXPECT_EQ(check(screenNow(), newAt, "after"), 0);
}

TEST_F(Transitions, BarsSweepDownAndCoverEveryRow) {
  run(&Engine::Draw_1);
  // Step 1 (offset -75) reaches no row; step 2 (offset -60) only rows 12..14.
  EXPECT_EQ(check(steps[0], oldAt, "step 1"), 0);
  EXPECT_EQ(check(
                steps[1], [](int x, int y) { return y >= 12 && y <= 14 ? newAt(x, y) : oldAt(x, y); }, "step 2"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "after"), 0);
}

TEST_F(Transitions, BarsOfEffect2ReachOnly140RowsOfTheBand) {
  run(&Engine::Draw_2);
  const Pixels p = screenNow();
  int newRows = 0;
  for (int y = 0; y < H; ++y) {
    const bool isNew = p.at(0, y) == newAt(0, y);
    bool uniform = true;
    for (int x = 0; x < W; ++x) uniform &= p.at(x, y) == (isNew ? newAt(x, y) : oldAt(x, y));
    EXPECT_TRUE(uniform) << "row " << y;
    if (isNew) {
      ++newRows;
      EXPECT_TRUE(y >= 120 && y <= 339) << "row " << y;
    }
  }
  EXPECT_EQ(newRows, 140);
  for (int y = 120; y <= 123; ++y) EXPECT_EQ(p.at(5, y), newAt(5, y)) << y;
  for (int y = 124; y <= 139; ++y) EXPECT_EQ(p.at(5, y), oldAt(5, y)) << y;
}

TEST_F(Transitions, CrossDissolveWalksFromTheDarkestTileAndEmptiesItsScratch) {
  e().Picture5->setPicture(picture(solid(50, 50, qRgb(1, 2, 3))));
  run(&Engine::Draw_3);
  auto mix = [](bool (*white)(int, int)) {
    return [white](int x, int y) { return white(x, y) ? newAt(x, y) : oldAt(x, y); };
  };
  EXPECT_EQ(check(steps[0], mix(tile8White), "step 1 (tile 8)"), 0);
  EXPECT_EQ(check(steps[7], mix(tile1White), "step 8 (tile 1)"), 0);
  EXPECT_EQ(check(screenNow(), newAt, "after"), 0);
  EXPECT_EQ(e().Picture5->picture(), nullptr);
  EXPECT_EQ(e().Picture_DIB->picture(), nullptr);
  EXPECT_EQ(Pixels(*e().Picture5).at(10, 10), kBlack);
}

TEST_F(Transitions, FadeInComesOutOfBlack) {
  run(&Engine::Draw_4);
  EXPECT_EQ(check(
                steps[0], [](int x, int y) { return tile8White(x, y) ? newAt(x, y) : kBlack; }, "step 1"),
            0);
  EXPECT_EQ(check(
                steps[7], [](int x, int y) { return tile1White(x, y) ? newAt(x, y) : kBlack; }, "step 8"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "after"), 0);
}

TEST_F(Transitions, CombBringsEvenRowsFromTheLeftAndOddRowsFromTheRight) {
  run(&Engine::Draw_5);
  // After step 3 (offset 20): even rows new left of x = 50, odd rows new from
  // x = 680 on.
  EXPECT_EQ(check(
                steps[2],
                [](int x, int y) {
                  const bool isNew = y % 2 == 0 ? x < 50 : x >= 680;
                  return isNew ? newAt(x, y) : oldAt(x, y);
                },
                "step 3"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "after"), 0);
}

TEST_F(Transitions, FadeOutIgnoresTheNewPictureAndEndsBlack) {
  run(&Engine::Draw_6);
  EXPECT_EQ(check(
                steps[0], [](int x, int y) { return tile1White(x, y) ? oldAt(x, y) : kBlack; }, "step 1"),
            0);
  EXPECT_EQ(check(
                steps[7], [](int x, int y) { return tile8White(x, y) ? oldAt(x, y) : kBlack; }, "step 8"),
            0);
  EXPECT_EQ(check(
                screenNow(), [](int, int) { return kBlack; }, "after"),
            0);
}

TEST_F(Transitions, FlashShowsTheNewPictureThenTheOldScreenAgain) {
  run(&Engine::Draw_7);
  auto band = [](int upTo, bool newAbove) {
    return [=](int x, int y) { return (y < upTo) == newAbove ? newAt(x, y) : oldAt(x, y); };
  };
  EXPECT_EQ(check(steps[0], band(200, true), "step 1"), 0);
  EXPECT_EQ(check(steps[2], newAt, "step 3"), 0);
  EXPECT_EQ(check(steps[3], band(200, false), "step 4"), 0);
  EXPECT_EQ(check(screenNow(), oldAt, "after"), 0);
}

TEST_F(Transitions, RaggedWipesRevealBehindADarkBand) {
  const Pixels edge(*e().Pattern2_pic);
  const Pixels edge2(*e().Pattern2_pic2);
  auto white = [](const Pixels& pattern, int x, int y) { return pattern.at(x, y % 190) == kWhiteC; };

  run(&Engine::Draw_8);
  EXPECT_EQ(check(
                steps[0],
                [&](int x, int y) {
                  if (x >= 300) return oldAt(x, y);
                  return white(edge, x, y) ? newAt(x, y) : kBlack;
                },
                "effect 8, step 1"),
            0);
  EXPECT_EQ(check(
                steps[1],
                [&](int x, int y) {
                  if (x >= 370) return oldAt(x, y);
                  if (x < 70) return white(edge, x, y) ? newAt(x, y) : kBlack;
                  return white(edge, x - 70, y) ? newAt(x, y) : kBlack;
                },
                "effect 8, step 2"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "effect 8, after"), 0);

  // From the right: the first two columns (799 and 729) lie beyond the screen.
  steps.clear();
  e().Picture1->setPicture(picture(coded(800, 560, kOld)));
  run(&Engine::Draw_10);
  EXPECT_EQ(check(steps[1], oldAt, "effect 10, step 2"), 0);
  EXPECT_EQ(check(
                steps[2],
                [&](int x, int y) {
                  if (x < 659) return oldAt(x, y);
                  return white(edge2, x - 659, y) ? newAt(x, y) : kBlack;
                },
                "effect 10, step 3"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "effect 10, after"), 0);
}

TEST_F(Transitions, RaggedDarkeningLeavesItsPatternAsItFoundIt) {
  const Pixels edge(*e().Pattern2_pic);
  const Pixels edge2(*e().Pattern2_pic2);
  auto white = [](const Pixels& pattern, int x, int y) { return pattern.at(x, y % 190) == kWhiteC; };

  run(&Engine::Draw_9);
  EXPECT_EQ(check(
                steps[0],
                [&](int x, int y) {
                  if (x >= 300) return oldAt(x, y);
                  return white(edge, x, y) ? kBlack : oldAt(x, y);
                },
                "effect 9, step 1"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "effect 9, after"), 0);
  EXPECT_EQ(Pixels(*e().Pattern2_pic).image(), edge.image());

  steps.clear();
  e().Picture1->setPicture(picture(coded(800, 560, kOld)));
  run(&Engine::Draw_11);
  EXPECT_EQ(check(
                steps[2],
                [&](int x, int y) {
                  if (x < 659) return oldAt(x, y);
                  return white(edge2, x - 659, y) ? kBlack : oldAt(x, y);
                },
                "effect 11, step 3"),
            0);
  EXPECT_EQ(check(screenNow(), newAt, "effect 11, after"), 0);
  EXPECT_EQ(Pixels(*e().Pattern2_pic2).image(), edge2.image());
}

// What each routine leaves: the screen, the background buffer, the text layer
// and the scratch surfaces (N new picture, O old screen, K black, * as set).
TEST_F(Transitions, EndStateOfEachRoutine) {
  struct End {
    const char* name;
    Routine routine;
    char screen, pool, pool2;
    bool emptiesDib, emptiesPicture5;
  };
  const End ends[] = {
      {"Draw_0", &Engine::Draw_0, 'N', 'N', 'N', false, false},
      {"Draw_1", &Engine::Draw_1, 'N', 'N', 'N', false, false},
      {"Draw_2", &Engine::Draw_2, '*', 'N', 'N', false, false},
      {"Draw_3", &Engine::Draw_3, 'N', 'N', 'N', true, true},
      {"Draw_4", &Engine::Draw_4, 'N', 'N', 'N', false, false},
      {"Draw_5", &Engine::Draw_5, 'N', 'N', 'N', false, false},
      {"Draw_6", &Engine::Draw_6, 'K', 'K', 'N', false, false},
      {"Draw_7", &Engine::Draw_7, 'O', 'K', 'K', true, false},
      {"Draw_8", &Engine::Draw_8, 'N', 'N', 'N', false, false},
      {"Draw_9", &Engine::Draw_9, 'N', 'N', 'N', false, false},
      {"Draw_10", &Engine::Draw_10, 'N', 'N', 'N', false, false},
      {"Draw_11", &Engine::Draw_11, 'N', 'N', 'N', false, false},
  };
  auto want = [](char c) -> std::function<Colour(int, int)> {
    if (c == 'N') return newAt;
    if (c == 'O') return oldAt;
    return [](int, int) { return kBlack; };
  };
  const PicturePtr scratch = picture(solid(40, 40, qRgb(9, 9, 9)));
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    e().Picture1->setPicture(picture(coded(800, 560, kOld)));
    e().Picture_pool->setPicture(picture(coded(800, 560, kNew)));
    e().Picture_pool2->setPicture(picture(coded(800, 560, kNew)));
    e().Picture_DIB->setPicture(scratch);
    e().Picture5->setPicture(scratch);
    e().Picture1->setScale(ScaleMode::Points);
    run(end.routine);
    if (end.screen != '*') {
      EXPECT_EQ(check(screenNow(), want(end.screen), "screen"), 0);
    }
    // The buffers are blackened 700 pixels wide; compare that much of them.
    const int bw = std::min(700, e().Picture_pool->pixelWidth());
    const int bh = std::min(480, e().Picture_pool->pixelHeight());
    EXPECT_EQ(mismatches(Pixels(*e().Picture_pool), bw, bh, want(end.pool), "buffer"), 0);
    EXPECT_EQ(mismatches(Pixels(*e().Picture_pool2), bw, bh, want(end.pool2), "text layer"), 0);
    EXPECT_EQ(e().Picture_DIB->picture() == nullptr, end.emptiesDib);
    EXPECT_EQ(e().Picture5->picture() == nullptr, end.emptiesPicture5);
    EXPECT_EQ(e().Picture1->scale(), end.routine == &Engine::Draw_0 ? ScaleMode::Points : ScaleMode::Pixels);
  }
}

// A surface whose block transfers, repaints and picture assignments all fail.
class BrokenSurface : public qtp::ImageSurface {
 public:
  using ImageSurface::ImageSurface;
  void blt(int, int, int, int, const Surface&, int, int, RasterOp) override { throw RuntimeError(err::OutOfMemory); }
  void refresh() override { throw RuntimeError(err::DeviceIo); }
  void setPicture(PicturePtr) override { throw RuntimeError(err::InvalidPicture); }
};

TEST_F(Transitions, FailingStatementsAreSkippedAndEveryHoldIsKept) {
  // The bookmark screen, borrowed as scratch by effect 3, refuses everything:
  // the dissolve still runs all its steps and ends on the new picture.
  e().Picture5 = std::make_unique<BrokenSurface>("Picture5", pf().fonts);
  run(&Engine::Draw_3);
  EXPECT_FALSE(reader->engine->ended());
  EXPECT_TRUE(pf().dialogs.shown.empty());
  EXPECT_EQ(holds, std::vector<int>(9, 300));
  EXPECT_EQ(check(screenNow(), newAt, "after effect 3"), 0);

  // A screen that cannot be drawn on or repainted: every step is still held.
  holds.clear();
  e().Picture1 = std::make_unique<BrokenSurface>("Picture1", pf().fonts);
  for (const Timing& t : kTimings) {
    SCOPED_TRACE(t.name);
    holds.clear();
    run(t.routine);
    EXPECT_EQ(elapsed, t.steps * t.hold + t.finalHold);
  }
  EXPECT_FALSE(reader->engine->ended());
  EXPECT_TRUE(pf().dialogs.shown.empty());
}

}  // namespace
}  // namespace tova::test
