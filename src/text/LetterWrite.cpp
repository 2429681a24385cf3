// The glyph renderer: every letter of the story reaches the screen here, on
// the visible surface (so it shows at once) and on the text layer (so it
// stays), with its drop shadow painted first.
#include "core/Engine.h"
#include "core/StartTrace.h"

namespace tova {

void Engine::EndRow() {
  // A row that ran past the right edge is cut there (the reader does not
  // wrap): the author hears of it at the line that ends the row. The pen is
  // in points, 4/3 of a pixel.
  if (st.ReplayMode == 0 && Picture1->scale() == ScaleMode::Points &&
      Picture1->currentX() * 4.0 / 3.0 > Picture1->pixelWidth())
    AuthorWarning("this row is wider than the screen; the reader cuts it at the right edge");
  // The history's replay of a load's earlier pages is nobody's to watch.
  if (onLetter && !historyReplay_) onLetter(u"\n", -1);
  if (st.ReplayMode == 0) hookRowEnd();
  historyRowEnd();
  Picture1->print(u"", true);
  Picture1->setCurrentX(st.TextLeft);
  Picture_pool2->print(u"", true);
  Picture_pool2->setCurrentX(st.TextLeft);
}

namespace {
// The letter with its shadow: the shadow first, offset right and down in the
// shadow colour, then the letter on top at (x, y) in colour c. The pen ends
// after the letter, less the narrowing.
void drawShadowed(Surface& s, const Text& letter, double x, double y, double offset, Colour shadow, Colour c,
                  double narrowing) {
  s.setCurrentX(x + offset);
  s.setCurrentY(y + offset);
  s.setForeColor(shadow);
  s.print(letter, false);
  s.setForeColor(c);
  s.setCurrentX(x);
  s.setCurrentY(y);
  s.print(letter, false);
  s.setCurrentX(s.currentX() - narrowing);
}
}  // namespace

void Engine::Letter_write(const Text& Letter, float Letter_ch) {
  if (!Letter.empty()) {
    NoteProgress();
    trace::mark("first letter drawn");
  }
  Surface& screen = *Picture1;
  Surface& layer = *Picture_pool2;
  const int mode = static_cast<int>(Letter_ch);
  if (onLetter && !historyReplay_) onLetter(Letter, mode);
  hookLetters(Letter, mode);
  if (historyReplay_) {
    // A load's earlier pages replayed for the history: their text is all
    // that is wanted, and what would be drawn lies under the load's page.
    if (mode == 1) EndRow();
    return;
  }
  const double fx = st.TextEffect;

  if (mode == 2 || mode == 3) {
    // Screen only, always with the shadow (the letter covers it when the
    // offset is 0): the choice highlight uses this.
    drawShadowed(screen, Letter, screen.currentX(), screen.currentY(), fx, st.ShadowColor, screen.foreColor(),
                 st.LetterNarrowing);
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
    // The text layer first, from the screen's pen and colour.
    const double x = screen.currentX(), y = screen.currentY();
    const Colour c = screen.foreColor();
    drawShadowed(layer, Letter, x, y, fx, st.ShadowColor, c, st.LetterNarrowing);
    if (fast) {
      screen.setCurrentX(layer.currentX());
      screen.setCurrentY(layer.currentY());
    } else {
      drawShadowed(screen, Letter, x, y, fx, st.ShadowColor, c, st.LetterNarrowing);
    }
  }
  // Where the waiting sign would follow this letter, before the row ends.
  if (st.ReplayMode == 0) letterEnd_ = {layer.currentX(), layer.currentY(), layer.fontSize()};
  // A negative shadow offset draws nothing on the text path; the row still
  // ends in mode 1.
  if (mode == 1) EndRow();
}

}  // namespace tova
