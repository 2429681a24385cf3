// The glyph renderer: every letter of the story reaches the screen here, on
// the visible surface (so it shows at once) and on the text layer (so it
// stays), with its drop shadow painted first.
#include "core/Engine.h"

namespace tova {

void Engine::EndRow() {
  if (onLetter) onLetter(u"\n", -1);
  Picture1->print(u"", true);
  Picture1->setCurrentX(st.TextLeft);
  Picture_pool2->print(u"", true);
  Picture_pool2->setCurrentX(st.TextLeft);
}

void Engine::Letter_write(const Text& Letter, float Letter_ch) {
  Surface& screen = *Picture1;
  Surface& layer = *Picture_pool2;
  const int mode = static_cast<int>(Letter_ch);
  if (onLetter) onLetter(Letter, mode);
  const double fx = st.TextEffect;

  if (mode == 2 || mode == 3) {
    // Screen only, always with the shadow (the letter covers it when the
    // offset is 0): the choice highlight uses this.
    double x = screen.currentX(), y = screen.currentY();
    Colour c = screen.foreColor();
    screen.setCurrentX(x + fx);
    screen.setCurrentY(y + fx);
    screen.setForeColor(st.ShadowColor);
    screen.print(Letter, false);
    screen.setForeColor(c);
    screen.setCurrentX(x);
    screen.setCurrentY(y);
    screen.print(Letter, false);
    screen.setCurrentX(screen.currentX() - st.LetterNarrowing);
    if (mode == 3) EndRow();
    return;
  }

  const bool fast = (st.FastText == 1 && st.RestrictedMode == 0) || st.ReplayMode == 1;
  if (st.TextEffect == 0) {
    if (fast) {
      // Only the text layer is drawn; the screen pen moves by one full-width
      // letter so the two pens stay in step for ordinary text.
      screen.setCurrentX(screen.currentX() + screen.fontSize() - st.LetterNarrowing);
    } else {
      screen.print(Letter, false);
      screen.setCurrentX(screen.currentX() - st.LetterNarrowing);
    }
    layer.print(Letter, false);
    layer.setCurrentX(layer.currentX() - st.LetterNarrowing);
  } else if (st.TextEffect > 0) {
    double x = screen.currentX(), y = screen.currentY();
    Colour c = screen.foreColor();
    layer.setCurrentX(x + fx);
    layer.setCurrentY(y + fx);
    layer.setForeColor(st.ShadowColor);
    layer.print(Letter, false);
    layer.setForeColor(c);
    layer.setCurrentX(x);
    layer.setCurrentY(y);
    layer.print(Letter, false);
    layer.setCurrentX(layer.currentX() - st.LetterNarrowing);
    if (fast) {
      screen.setCurrentX(layer.currentX());
      screen.setCurrentY(layer.currentY());
    } else {
      screen.setCurrentX(x + fx);
      screen.setCurrentY(y + fx);
      screen.setForeColor(st.ShadowColor);
      screen.print(Letter, false);
      screen.setForeColor(c);
      screen.setCurrentX(x);
      screen.setCurrentY(y);
      screen.print(Letter, false);
      screen.setCurrentX(screen.currentX() - st.LetterNarrowing);
    }
  }
  // A negative shadow offset draws nothing on the text path; the row still
  // ends in mode 1.
  if (mode == 1) EndRow();
}

}  // namespace tova
