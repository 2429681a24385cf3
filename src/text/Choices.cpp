// Choices: ":hf" shows a numbered list below the text and waits for a pick;
// the band under the mouse follows it from row to row, and the arrow keys and
// the pad move the same band.
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

namespace {
constexpr Colour kCyan = 0xFFFF00;       // red 0, green 255, blue 255
constexpr Colour kLightGrey = 14540253;  // 221, 221, 221
}  // namespace

After Engine::Cmd_hf(const Text& line) {
  if (st.ReplayMode == 1 && st.ReplayToCurrent == 0) {
    // Browsing back: the list ends the replay, undrawn.
    return After::Stop;
  }
  Args a;
  ReadDate(argText(line, 4), a);
  st.ChoiceCount = toInt16(a(1));
  st.ChoiceTop = static_cast<float>(Picture1->currentY());
  st.ChoiceLineHeight = static_cast<float>(Picture1->fontSize());
  for (long i = 1; i <= st.ChoiceCount; ++i) {
    st.ChoiceText(i) = a(2 * i);
    st.ChoiceTarget(i) = toSingle(a(2 * i + 1));
  }
  st.ChoiceHover = 0;
  Picture1->setPicture(Picture_pool2->currentImage());
  for (int16 i = 1; i <= st.ChoiceCount; ++i) {
    Picture1->setCurrentX(st.TextLeft + 10);
    Picture_pool2->setCurrentX(st.TextLeft + 10);
    Picture1->setForeColor(kCyan);
    Letter_write(numberText(i) + u"．", 0);
    Picture1->setForeColor(kLightGrey);
    Letter_write(st.ChoiceText(i), 1);
  }
  Picture1->setForeColor(kWhite);
  WaitFor(500);
  if (st.SkipMode == 1) EndFastForward();
  // The step ends after the list: only a pick moves on.
  return After::Stop;
}

// The band of dots that marks the choice under the mouse, laid from the
// screen pen (the row's top left) to the right edge. It stays inside the row
// and out of the choice's words (number, text and shadow, a pixel around
// them): dots among the strokes would make the words unreadable, and a band
// taller than the row would reach into the next choice.
void Engine::layChoiceBand(const Text& number, const Text& words) {
  constexpr double kPixelsPerPoint = 4.0 / 3.0;
  constexpr int kTile = 24;
  const double x = Picture1->currentX();
  const double y = Picture1->currentY();
  const int top = static_cast<int>(std::nearbyint(y * 1.34));
  const int bottom = static_cast<int>(std::nearbyint((y + st.ChoiceLineHeight) * kPixelsPerPoint));
  const int height = std::min(kTile, bottom - top);
  if (height <= 0) return;
  const double wordsWidth = Picture1->textWidth(number) + Picture1->textWidth(words) - 2 * st.LetterNarrowing +
                            std::max<double>(st.TextEffect, 0);
  const int wordsLeft = static_cast<int>(std::floor(x * kPixelsPerPoint)) - 1;
  const int wordsRight = static_cast<int>(std::ceil((x + wordsWidth) * kPixelsPerPoint)) + 1;
  auto lay = [&](int from, int to, int tileX) {
    if (to > from) Picture1->blt(from, top, to - from, height, Pattern1_pic(6), from - tileX, 0, RasterOp::Or);
  };
  for (int bx = static_cast<int>(48 + st.TextLeft); bx <= 699; bx += kTile) {
    lay(bx, std::min(bx + kTile, wordsLeft), bx);
    lay(std::max(bx, wordsRight + 1), bx + kTile, bx);
  }
}

void Engine::Picture1_MouseMove(int, int, float x, float y) {
  try {
    st.MouseX = x;
    st.MouseY = y;
    if (pf.window.windowState() == WindowState::Maximized && menus["Siorin"].visible()) {
      for (const char* item : kTopMenuItems)
        menus[item].setVisible(false);
    }
    if (st.TextHidden == 1 || st.ChoiceCount <= 0) return;
    auto inRow = [&](int16 i) {
      return y > st.ChoiceTop + static_cast<float>(i - 1) * st.ChoiceLineHeight &&
             y < st.ChoiceTop + static_cast<float>(i) * st.ChoiceLineHeight;
    };
    for (int16 i = 1; i <= st.ChoiceCount; ++i)
      if (i != st.ChoiceHover && inRow(i)) Picture1->clear();
    if (y > st.ChoiceTop + static_cast<float>(st.ChoiceCount) * st.ChoiceLineHeight || y < st.ChoiceTop) {
      st.ChoiceHover = 0;
      Picture1->clear();
    }
    for (int16 i = 1; i <= st.ChoiceCount; ++i) {
      placeChoicePens(i);
      if (i == st.ChoiceHover || !inRow(i)) continue;
      drawChoiceBand(i);
    }
  } catch (const RuntimeError& e) {
    RuntimeErrorReport(e);
  }
}

void Engine::placeChoicePens(int16 i) {
  Picture1->setCurrentX(st.TextLeft + 10);
  Picture_pool2->setCurrentX(st.TextLeft + 10);
  Picture1->setCurrentY(st.ChoiceTop + static_cast<float>(i - 1) * st.ChoiceLineHeight);
}

void Engine::drawChoiceBand(int16 i) {
  // At the pens placed on row i: the band beside its words and its text in
  // white.
  st.ChoiceHover = i;
  const Text number = numberText(i) + u"．";
  layChoiceBand(number, st.ChoiceText(i));
  Picture1->setForeColor(kCyan);
  Letter_write(number, 2);
  Picture1->setForeColor(kWhite);
  Letter_write(st.ChoiceText(i), 3);
}

void Engine::MoveChoiceHighlight(int by) {
  if (st.ChoiceCount <= 0 || st.TextHidden == 1) return;
  const int n = st.ChoiceCount;
  const int16 next = st.ChoiceHover <= 0 || st.ChoiceHover > n
                         ? int16{1}
                         : static_cast<int16>(((st.ChoiceHover - 1 + by) % n + n) % n + 1);
  Picture1->clear();  // the list without a band
  placeChoicePens(next);
  drawChoiceBand(next);
}

}  // namespace tova
