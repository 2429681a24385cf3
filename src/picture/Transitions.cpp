// The transitions: how a new background composed in Picture_pool comes onto
// the screen. Each routine is a fixed sequence of block transfers with fixed
// rectangles (device pixels; whatever reaches past a surface is clipped),
// fixed step counts and a fixed minimum hold per step.
//
// A step reads the tick first and, once it has drawn and shown Picture1,
// waits until its hold has passed since that reading: drawing time counts
// towards the hold, so slow drawing lengthens a transition but never
// shortens it. Every step is shown at once, because the step loop does not
// return to the event loop while a transition runs.
//
// A statement that fails is skipped and the routine goes on with the next one:
// a transition always runs its full number of steps and holds, and never ends
// the program.
#include <cstdint>
#include <exception>

#include "core/Engine.h"

namespace tova {

namespace {

template <typename Statement>
void attempt(Statement&& statement) {
  try {
    statement();
  } catch (const std::exception&) {
    // Skipped: the next statement runs as if this one had done nothing.
  }
}

void copyRect(Surface& dst, int x, int y, int w, int h, const Surface& src, RasterOp op) {
  attempt([&] { dst.blt(x, y, w, h, src, x, y, op); });
}

void blackFill(Surface& dst, int w, int h) {
  attempt([&] { dst.blt(0, 0, w, h, dst, 0, 0, RasterOp::Black); });
}

// Covers dst with copies of a 24 x 24 dither tile at x = 0, 24, ... up to
// xLast and y = 0, 24, ... up to yLast.
void tile(Surface& dst, const Surface& pattern, int xLast, int yLast) {
  for (int x = 0; x <= xLast; x += 24)
    for (int y = 0; y <= yLast; y += 24) attempt([&] { dst.blt(x, y, 24, 24, pattern, 0, 0, RasterOp::Copy); });
}

// Inverts a pattern picture in place; doing it twice gives it back unchanged.
void invert(Surface& pattern) {
  attempt([&] { pattern.blt(0, 0, 300, 190, pattern, 0, 0, RasterOp::InvertCopy); });
}

class Hold {
 public:
  explicit Hold(Engine& e) : e_(e), start_(e.pf.clock.tick()) {}
  // Returns once `ms` have passed since the hold was started.
  void until(std::uint32_t ms) { e_.WaitUntil(start_ + ms); }

 private:
  Engine& e_;
  std::uint32_t start_;
};

}  // namespace

// Effect 0: the cut.
void Engine::Draw_0() {
  copyRect(*Picture1, 0, 0, 700, 500, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
}

// Effect 1: five thin bars 18 rows apart sweep down in steps of 15 rows. The
// first offset is negative so that the top rows are reached too: every row
// from 0 to 479 is copied at least once.
void Engine::Draw_1() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (int off = -75; off <= 480; off += 15) {
    Hold hold(*this);
    for (int i = 0; i <= 4; ++i) copyRect(*Picture1, 0, off + 18 * i, 700, 3, *Picture_pool, RasterOp::Copy);
    attempt([&] { Picture1->refresh(); });
    hold.until(30);
  }
}

// Effect 2: bars of four rows, 24 apart, in the band of rows 120 to 339 only;
// 140 rows of the band receive the new picture, the rest keeps the old screen.
void Engine::Draw_2() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (int off = 120; off <= 250; off += 20) {
    Hold hold(*this);
    for (int i = 0; i <= 4; ++i) copyRect(*Picture1, 0, off + 24 * i, 700, 4, *Picture_pool, RasterOp::Copy);
    attempt([&] { Picture1->refresh(); });
    hold.until(30);
  }
}

// Effect 3: dithered cross-dissolve. The old screen is kept in Picture_DIB;
// Picture5, the bookmark screen, serves as scratch for the inverted pattern.
// Each step shows the new picture where the tile is white and the old screen
// where it is black, walking from the darkest tile to the lightest.
void Engine::Draw_3() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  attempt([&] { Picture_DIB->setPicture(Picture1->currentImage()); });
  attempt([&] { Picture5->setPicture(nullptr); });
  for (long n = 8; n >= 1; --n) {
    Hold hold(*this);
    tile(*Picture1, Pattern1_pic(n), 744, 480);
    copyRect(*Picture5, 0, 0, 750, 480, *Picture1, RasterOp::InvertCopy);
    copyRect(*Picture1, 0, 0, 750, 480, *Picture_pool, RasterOp::And);
    copyRect(*Picture5, 0, 0, 750, 480, *Picture_DIB, RasterOp::And);
    copyRect(*Picture1, 0, 0, 750, 480, *Picture5, RasterOp::Or);
    attempt([&] { Picture1->refresh(); });
    hold.until(300);
  }
  Hold(*this).until(300);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
  attempt([&] { Picture5->setPicture(nullptr); });
  attempt([&] { Picture_DIB->setPicture(nullptr); });
}

// Effect 4: the new picture comes out of black through the tiles, darkest
// first.
void Engine::Draw_4() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (long n = 8; n >= 1; --n) {
    Hold hold(*this);
    tile(*Picture1, Pattern1_pic(n), 792, 456);
    copyRect(*Picture1, 0, 0, 800, 500, *Picture_pool, RasterOp::And);
    attempt([&] { Picture1->refresh(); });
    hold.until(120);
  }
  Hold(*this).until(120);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
}

// Effect 5: a comb of 30-pixel pieces, even rows moving in from the left and
// odd rows from the right, until the whole 700-pixel width is covered.
void Engine::Draw_5() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (int off = -40; off <= 720; off += 30) {
    Hold hold(*this);
    for (int i = 0; i <= 478; i += 2) {
      copyRect(*Picture1, off, i, 30, 1, *Picture_pool, RasterOp::Copy);
      copyRect(*Picture1, 700 - off, i + 1, 30, 1, *Picture_pool, RasterOp::Copy);
    }
    attempt([&] { Picture1->refresh(); });
    hold.until(40);
  }
}

// Effect 6: the old screen fades to black through the tiles, lightest first.
// The new picture is not used: the old screen replaces it in the background
// buffer, and the screen and the buffer end black.
void Engine::Draw_6() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  copyRect(*Picture_pool, 0, 0, 800, 480, *Picture1, RasterOp::Copy);
  for (long i = 1; i <= 8; ++i) {
    Hold hold(*this);
    tile(*Picture1, Pattern1_pic(i), 792, 504);
    copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::And);
    attempt([&] { Picture1->refresh(); });
    hold.until(120);
  }
  Hold(*this).until(120);
  blackFill(*Picture1, 700, 480);
  blackFill(*Picture_pool, 700, 480);
  attempt([&] { Picture1->refresh(); });
}

// Effect 7: a flash. The new picture comes in three bands, then the old screen
// comes back in the same bands; the background buffer and the text layer end
// black.
void Engine::Draw_7() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  attempt([&] { Picture_DIB->setPicture(Picture1->currentImage()); });
  for (const Surface* from : {Picture_pool.get(), Picture_DIB.get()}) {
    for (int off = 0; off <= 400; off += 200) {
      Hold hold(*this);
      copyRect(*Picture1, 0, off, 700, 200, *from, RasterOp::Copy);
      attempt([&] { Picture1->refresh(); });
      hold.until(50);
    }
  }
  attempt([&] { Picture_DIB->setPicture(nullptr); });
  blackFill(*Picture_pool, 700, 480);
  blackFill(*Picture_pool2, 700, 480);
}

namespace {

// One column of a ragged wipe: the edge pattern three times down the column at
// x, then the new picture let through where the edge is white.
void revealColumn(Surface& screen, const Surface& pattern, const Surface& pool, int x) {
  for (int y = 0; y <= 380; y += 190) attempt([&] { screen.blt(x, y, 300, 190, pattern, 0, 0, RasterOp::Copy); });
  copyRect(screen, x, 0, 300, 480, pool, RasterOp::And);
}

// One column of a ragged darkening: the (inverted) edge pattern ANDed onto the
// screen three times down the column at x.
void darkenColumn(Surface& screen, const Surface& pattern, int x) {
  for (int y = 0; y <= 380; y += 190) attempt([&] { screen.blt(x, y, 300, 190, pattern, 0, 0, RasterOp::And); });
}

}  // namespace

// Effect 8: a left-to-right wipe. Each column leaves the new picture left of
// its ragged edge and black right of it; the next column starts 70 pixels
// further right, so the new picture spreads behind a dark band.
void Engine::Draw_8() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (int off = 0; off <= 799; off += 70) {
    Hold hold(*this);
    revealColumn(*Picture1, *Pattern2_pic, *Picture_pool, off);
    attempt([&] { Picture1->refresh(); });
    hold.until(80);
  }
  Hold(*this).until(120);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
}

// Effect 9: ragged darkening from left to right, then the new picture at once.
// The edge pattern is inverted for the run and inverted back at its end.
void Engine::Draw_9() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  invert(*Pattern2_pic);
  for (int off = 0; off <= 799; off += 70) {
    Hold hold(*this);
    darkenColumn(*Picture1, *Pattern2_pic, off);
    attempt([&] { Picture1->refresh(); });
    hold.until(80);
  }
  Hold(*this).until(120);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
  invert(*Pattern2_pic);
}

// Effect 10: effect 8 from right to left, with the mirrored edge.
void Engine::Draw_10() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  for (int n = 799; n >= 0; n -= 70) {
    Hold hold(*this);
    revealColumn(*Picture1, *Pattern2_pic2, *Picture_pool, n);
    attempt([&] { Picture1->refresh(); });
    hold.until(80);
  }
  Hold(*this).until(120);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
}

// Effect 11: effect 9 from right to left, with the mirrored edge.
void Engine::Draw_11() {
  attempt([&] { Picture1->setScale(ScaleMode::Pixels); });
  invert(*Pattern2_pic2);
  for (int n = 799; n >= 0; n -= 70) {
    Hold hold(*this);
    darkenColumn(*Picture1, *Pattern2_pic2, n);
    attempt([&] { Picture1->refresh(); });
    hold.until(80);
  }
  Hold(*this).until(120);
  copyRect(*Picture1, 0, 0, 800, 480, *Picture_pool, RasterOp::Copy);
  attempt([&] { Picture1->refresh(); });
  invert(*Pattern2_pic2);
}

}  // namespace tova
