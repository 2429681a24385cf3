// The window's timer at rest: it stops waking the reader while its model's
// ticks would do nothing, and a stir brings it back on the same beat.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "platform/qt/BeatTimer.h"

namespace tova::qtp {
namespace {

// Runs the event loop until `done` or `ms` have passed; whether it was done.
bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  return done();
}

TEST(BeatTimer, TheNextBeatFollowsTheBeatOfTheFirstTick) {
  struct Case {
    qint64 origin, interval, now, next;
  };
  const Case cases[] = {
      {1000, 100, 1000, 1100},  // on a beat: the next one
      {1000, 100, 1001, 1100}, {1000, 100, 1099, 1100}, {1000, 100, 1100, 1200},
      {1000, 100, 5432, 5500},  // many beats later, still on the beat
      {1000, 100, 999, 1000},   // before the first beat
  };
  for (const Case& c : cases) EXPECT_EQ(nextBeat(c.origin, c.interval, c.now), c.next) << c.now;
}

TEST(BeatTimer, RestsWhileQuietAndTicksAgainWhenStirred) {
  TimerModel model(20, true);
  bool quiet = true;
  bool mayRest = true;
  int ticks = 0;
  model.quiet = [&] { return quiet; };
  BeatTimer timer;
  timer.follow(model, [&] { ++ticks; }, [&] { return mayRest; });
  // The first tick finds nothing to do: no other tick follows.
  ASSERT_TRUE(runUntil([&] { return ticks == 1; }, 5000));
  EXPECT_TRUE(timer.resting());
  runUntil([] { return false; }, 200);
  EXPECT_EQ(ticks, 1);
  // A stir: one tick, then rest again.
  model.stir();
  ASSERT_TRUE(runUntil([&] { return ticks == 2; }, 5000));
  EXPECT_TRUE(timer.resting());
  // Work to do: the ticks go on until it is done.
  quiet = false;
  model.stir();
  ASSERT_TRUE(runUntil([&] { return ticks >= 5; }, 5000));
  EXPECT_FALSE(timer.resting());
  quiet = true;
  ASSERT_TRUE(runUntil([&] { return timer.resting(); }, 5000));
  // Not while the caller says it may not rest (a step runs).
  mayRest = false;
  const int before = ticks;
  model.stir();
  ASSERT_TRUE(runUntil([&] { return ticks >= before + 3; }, 5000));
  EXPECT_FALSE(timer.resting());
  // A model switched off stops the ticks whatever stirs them.
  model.setEnabled(false);
  runUntil([] { return false; }, 100);
  const int off = ticks;
  model.stir();
  runUntil([] { return false; }, 200);
  EXPECT_EQ(ticks, off);
  timer.release();
  EXPECT_FALSE(model.onChange);
}

}  // namespace
}  // namespace tova::qtp
