// Screen text effects, the command letter o with a third letter: ":om" scatters
// a word, ":os" slides it, ":og" fades its colour, ":ot" shakes the screen and
// ":oc" freezes the screen into the background. Each runs to its end inside
// the step; none runs again in a replay (a read-back or a page redraw shows the
// page without the animation). The reading speed never shortens their holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

namespace {

// The scatter's random numbers in [0, 1), with the three modes of its last
// operand: > 0 the next number, 0 the last one again, < 0 a number fixed by
// the operand itself. A 24-bit linear congruential sequence.
class Rnd {
 public:
  explicit Rnd(std::uint32_t seed) : state_(seed & kMask) {}
  double next(double mode) {
    if (mode < 0) {
      // The same operand gives the same number every time.
      float f = static_cast<float>(mode);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      state_ = (bits + (bits >> 24)) & kMask;
    }
    if (mode != 0) state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & kMask;
    return static_cast<double>(state_) / (kMask + 1.0);
  }

 private:
  static constexpr std::uint32_t kMask = 0xFFFFFF;
  std::uint32_t state_;
};

// The word and the numbers of ":om", ":os" and ":og". The word ends at the
// first comma after its first letter (so it may begin with a comma). A line
// without that comma has no end to its word: it is the author's mistake,
// reported as an invalid argument (error 5) like any impossible operand.
struct WordOperands {
  Text word;
  Args n;
};
WordOperands splitWord(const Text& line) {
  const Text operand = argText(line, 4);
  const std::size_t comma = operand.size() > 1 ? operand.find(u',', 1) : Text::npos;
  if (comma == Text::npos) throw RuntimeError(err::InvalidCall);
  WordOperands w;
  w.word = operand.substr(0, comma);
  ReadDate(operand.substr(comma + 1), w.n);
  return w;
}

double num(const Args& a, long i) { return toNumber(a(i)); }

// How often a slide's hold looks at Shift+Esc, in ms.
constexpr std::int32_t kKeySlice = 10;

// A colour component of the fade, rounded; one outside 0..255 is taken as
// the nearest end, so it never spills into the neighbouring component.
int32 component(double from, double to, int i) {
  return std::clamp<int32>(roundToInt32(from + (to - from) * i / 50), 0, 255);
}

}  // namespace

After Engine::Cmd_o(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  switch (letterAt(line, 3)) {
    case u'm': Scatter(line); break;
    case u's': Slide(line); break;
    case u'g': ColourFade(line); break;
    case u't': Shake(line); break;
    case u'c': Freeze(line); break;
    default: break;
  }
  return After::Next;
}

void Engine::Scatter(const Text& line) {
  const WordOperands w = splitWord(line);
  const double x1 = num(w.n, 1), x2 = num(w.n, 2), y1 = num(w.n, 3), y2 = num(w.n, 4);
  const double size1 = num(w.n, 5), size2 = num(w.n, 6), count = num(w.n, 7), mode = num(w.n, 8);
  Rnd rnd(pf.clock.tick());  // seeded from the clock at every scatter
  Surface& screen = *Picture1;
  const double x0 = screen.currentX(), y0 = screen.currentY(), size0 = screen.fontSize();
  // On the screen alone: the copies are gone when the page is shown again.
  for (double i = 1; i <= count; ++i) {
    const double r1 = rnd.next(mode), r2 = rnd.next(mode), r3 = rnd.next(mode);
    screen.setCurrentX(x1 + std::floor((x2 - x1) * r1));
    screen.setCurrentY(y1 + std::floor((y2 - y1) * r2));
    screen.setFontSize(size1 + std::floor((size2 - size1) * r3));
    screen.print(w.word, false);
  }
  screen.setCurrentX(x0);
  screen.setCurrentY(y0);
  screen.setFontSize(size0);
}

void Engine::Slide(const Text& line) {
  const WordOperands w = splitWord(line);
  const double x1 = num(w.n, 1), x2 = num(w.n, 2), y1 = num(w.n, 3), y2 = num(w.n, 4);
  const double steps = num(w.n, 5);
  const int32 hold = roundToInt32(num(w.n, 6));
  if (steps == 0) throw RuntimeError(err::DivisionByZero);
  const double x0 = Picture1->currentX(), y0 = Picture1->currentY();
  for (double i = 0; i <= steps; ++i) {
    const double x = std::floor(x1 + i * (x2 - x1) / steps);
    const double y = std::floor(y1 + i * (y2 - y1) / steps);
    for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
      s->setCurrentX(x);
      s->setCurrentY(y);
      s->print(w.word, false);
    }
    // The hold starts after the copy is drawn. Shift+Esc ends the program:
    // the keys are looked at in short slices, the deadline stays exact.
    const std::uint32_t t0 = pf.clock.tick();
    const std::uint32_t deadline = t0 + static_cast<std::uint32_t>(std::max<int32>(hold, 0));
    for (;;) {
      if (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift)) EndProgram();
      const auto left = static_cast<std::int32_t>(deadline - pf.clock.tick());
      if (left <= 0) break;
      WaitUntil(pf.clock.tick() + static_cast<std::uint32_t>(std::min(left, kKeySlice)));
    }
  }
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    s->setCurrentX(x0);
    s->setCurrentY(y0);
  }
}

void Engine::ColourFade(const Text& line) {
  const WordOperands w = splitWord(line);
  const double x = num(w.n, 1), y = num(w.n, 2);
  const int32 hold = roundToInt32(num(w.n, 3) / 50);
  const double r1 = num(w.n, 4), r2 = num(w.n, 5), g1 = num(w.n, 6), g2 = num(w.n, 7), b1 = num(w.n, 8),
               b2 = num(w.n, 9);
  const double x0 = Picture1->currentX(), y0 = Picture1->currentY();
  const Colour colour0 = Picture1->foreColor();
  for (int i = 0; i <= 50; ++i) {
    const std::uint32_t t0 = pf.clock.tick();
    const Colour c = component(r1, r2, i) + 256 * component(g1, g2, i) + 65536 * component(b1, b2, i);
    for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
      s->setForeColor(c);
      s->setCurrentX(x);
      s->setCurrentY(y);
      s->print(w.word, false);
    }
    WaitUntil(t0 + static_cast<std::uint32_t>(std::max<int32>(hold, 0)));
  }
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    s->setCurrentX(x0);
    s->setCurrentY(y0);
    s->setForeColor(colour0);
  }
}

void Engine::Shake(const Text& line) {
  Args a;
  ReadDate(argText(line, 4), a);
  const int32 amplitude = toInt32(a(1));
  const double count = toNumber(a(2));
  const int32 hold = toInt32(a(3));
  // The screen as last shown, with its text, becomes the background too.
  Picture_pool->setPicture(Picture1->currentImage());
  for (double k = 1; k <= 2 * count; ++k) {
    const std::uint32_t t0 = pf.clock.tick();
    const bool raised = std::fmod(k, 2) == 1;
    Picture1->blt(0, raised ? -amplitude : 0, 700, 550, *Picture_pool, 0, 0, RasterOp::Copy);
    WaitUntil(t0 + static_cast<std::uint32_t>(std::max<int32>(hold, 0)));
    Picture1->refresh();
  }
}

void Engine::Freeze(const Text& line) {
  Picture_pool->setPicture(Picture1->currentImage());
  Args a;
  ReadDate(argText(line, 4), a);
  toNumber(a(1));  // read as a number, and nothing more
  Picture1->setPicture(Picture_pool->picture());
}

}  // namespace tova
