// Picture commands: ":p…" composes a new background in Picture_pool from the
// picture slots and brings it on screen with a transition, or loads a picture
// file into a slot; ":b" sets the background colour; ":dg" calibrates how many
// bottom rows the picture decoder leaves black.
//
// None of them runs during a replay: a page redraw or read-back brings back
// the text, not the pictures.
#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

namespace {


// Slots 1 to 10 hold the scenario's pictures, 11 the page picture; any other
// number names no slot.
Surface& slot(Engine& e, long n) {
  if (n < 1 || n > 11) throw RuntimeError(err::Subscript, "picture slot " + std::to_string(n));
  return e.imag(n);
}

// Copies a slot picture from its top left to (x, y) of the background buffer,
// w x h at most. The bottom rows the decoder leaves black are left out.
void layPicture(Engine& e, long n, int32 x, int32 y, int32 w, int32 h) {
  Surface& picture = slot(e, n);
  e.Picture_pool->blt(x, y, w, h - e.st.PictureRowShift, picture, 0, 0, RasterOp::Copy);
}

void layWholePicture(Engine& e, long n, int32 x, int32 y) {
  Surface& picture = slot(e, n);
  layPicture(e, n, x, y, picture.pixelWidth(), picture.pixelHeight());
}

// A sprite over the background buffer: the mask (white where the background
// shows, black where the sprite stands) ANDed in, then the sprite (black where
// transparent) XORed in. The mask is read from PictureRowShift rows down.
void laySprite(Engine& e, long maskSlot, long spriteSlot, int32 x, int32 y) {
  const int16 shift = e.st.PictureRowShift;
  Surface& mask = slot(e, maskSlot);
  e.Picture_pool->blt(x, y, mask.pixelWidth(), mask.pixelHeight() - shift, mask, 0, shift, RasterOp::And);
  Surface& sprite = slot(e, spriteSlot);
  e.Picture_pool->blt(x, y, sprite.pixelWidth(), sprite.pixelHeight() - shift, sprite, 0, 0, RasterOp::Xor);
}

// Group i of a sprite list: mask slot, sprite slot, x, y from field `first` on.
void laySpriteGroup(Engine& e, const Args& a, long first) {
  laySprite(e, toInt16(a(first)), toInt16(a(first + 1)), toInt32(a(first + 2)), toInt32(a(first + 3)));
}

// Text already stands on the page when the pen has left the page origin; the
// step loop then draws the page's text again over the new picture.
void noteTextOnPage(Engine& e) {
  if (e.Picture1->currentX() != static_cast<double>(e.st.TextLeft) || e.Picture1->currentY() != 8.0)
    e.st.PageRedrawRequest = 1;
}

// The old picture without text goes onto the screen, which takes the page's
// text off it before the transition.
void screenToBareBackground(Engine& e) { e.Picture1->setPicture(e.Picture_pool->currentImage()); }

bool keepsTextDuringTransition(int32 effect) { return effect == 13 || effect == 14; }

// Common end of the picture forms: the text layer takes the new picture and
// the transition brings it on screen. While it runs, the screen keeps what is
// drawn on it, so each step stays on screen; afterwards letters drawn on the
// screen are again outside its kept image.
void finishPictureChange(Engine& e, int32 effect) {
  e.Picture_pool2->setPicture(e.Picture_pool->currentImage());
  e.Picture1->setKeepsDrawing(true);
  // High speed cuts the one effect meant to be skipped when reading fast;
  // no-wait and the fast-forward cut them all. Restricted mode keeps them.
  if (effect == 12 && e.st.FastText == 1 && e.st.RestrictedMode == 0) effect = 0;
  if (e.st.NoWait == 1 && e.st.RestrictedMode == 0) effect = 0;
  switch (effect) {
    case 0: e.Draw_0(); break;
    case 1:
    case 12:
    case 13: e.Draw_1(); break;
    case 2: e.Draw_2(); break;
    case 3: e.Draw_3(); break;
    case 4: e.Draw_4(); break;
    case 5: e.Draw_5(); break;
    case 6:
    case 14: e.Draw_6(); break;
    case 7: e.Draw_7(); break;
    case 8: e.Draw_8(); break;
    case 9: e.Draw_9(); break;
    case 10: e.Draw_10(); break;
    case 11: e.Draw_11(); break;
    default:
      // No transition: the new picture waits in the buffers for the next
      // page redraw or clear.
      break;
  }
  e.Picture1->setKeepsDrawing(false);
  e.Picture1->setScale(ScaleMode::Points);
}

// ":p" slot, effect: a new background from a slot, or black for slot 0.
void plainForm(Engine& e, const Text& line) {
  noteTextOnPage(e);
  Args a;
  ReadDate(argText(line, 3), a);
  const int16 n = toInt16(a(1));
  const int32 effect = toInt32(a(2));
  if (keepsTextDuringTransition(effect)) {
    // The old picture keeps its text on screen during the transition, and the
    // text is not drawn again afterwards.
    e.Picture1->setPicture(e.Picture_pool2->currentImage());
    e.Picture1->refresh();
    e.st.PageRedrawRequest = 0;
  } else {
    screenToBareBackground(e);
  }
  if (n == 0) {
    e.Picture_pool->blt(0, 0, 700, 480, *e.Picture_pool, 0, 0, RasterOp::Black);
  } else {
    // Only the picture's own area changes: a smaller picture leaves the old
    // background around it.
    layWholePicture(e, n, 0, 0);
  }
  e.st.BackPictureNo = n;
  finishPictureChange(e, effect);
}

// ":pl" slot, x, y, effect: the whole slot picture laid over the background.
void layForm(Engine& e, const Text& line) {
  noteTextOnPage(e);
  screenToBareBackground(e);
  Args a;
  ReadDate(argText(line, 4), a);
  layWholePicture(e, toInt16(a(1)), toInt32(a(2)), toInt32(a(3)));
  finishPictureChange(e, toInt32(a(4)));
}

// ":ps" slot, x, y, width, height, effect: the top-left part of a slot picture.
void partForm(Engine& e, const Text& line) {
  noteTextOnPage(e);
  screenToBareBackground(e);
  Args a;
  ReadDate(argText(line, 4), a);
  layPicture(e, toInt16(a(1)), toInt32(a(2)), toInt32(a(3)), toInt32(a(4)), toInt32(a(5)));
  finishPictureChange(e, toInt32(a(6)));
}

// ":pr" n, then n groups (mask, sprite, x, y), then the effect: sprites over
// the current background.
void spriteForm(Engine& e, const Text& line) {
  noteTextOnPage(e);
  screenToBareBackground(e);
  Args a;
  ReadDate(argText(line, 4), a);
  const long count = toInt16(a(1));
  for (long i = 1; i <= count; ++i) laySpriteGroup(e, a, 4 * i - 2);
  finishPictureChange(e, toInt32(a(4 * count + 2)));
}

// ":pa" n, background slot, then n groups (mask, sprite, x, y), then the
// effect: a new background with sprites over it.
void sceneForm(Engine& e, const Text& line) {
  noteTextOnPage(e);
  Args a;
  ReadDate(argText(line, 4), a);
  const long count = toInt16(a(1));
  const int32 effect = toInt32(a(4 * count + 3));
  if (keepsTextDuringTransition(effect)) {
    // The screen stays as it is, text and all, and the text is not drawn
    // again afterwards.
    e.st.PageRedrawRequest = 0;
  } else {
    screenToBareBackground(e);
  }
  layWholePicture(e, toInt16(a(2)), 0, 0);
  for (long i = 1; i <= count; ++i) laySpriteGroup(e, a, 4 * i - 1);
  finishPictureChange(e, effect);
}

// ":pc" digit, separator, file name: loads a picture file into a slot (digit
// 0 is slot 10). A name written "&h…" is a colour instead: the background
// colour of the screen and the text layer.
void slotLoadForm(Engine& e, const Text& line) {
  e.st.PageRedrawRequest = 0;
  const int16 digit = toInt16(line.size() >= 4 ? Text(1, line[3]) : Text());
  const long n = digit == 0 ? 10 : digit;
  const Text name = argText(line, 6);
  if (name.size() >= 2 && name[0] == u'&' && name[1] == u'h') {
    const Colour c = toInt32(name);
    e.Picture1->setBackColor(c);
    e.Picture_pool2->setBackColor(c);
    return;
  }
  Surface& target = slot(e, n);
  e.st.PictureNames(n) = name;
  try {
    target.setPicture(e.pf.graphics.loadPicture(resolvePath(e.st.ScenarioDir + name)));
  } catch (const RuntimeError& error) {
    if (error.number() != err::FileNotFound) throw;
    throw RuntimeError(error.number(), missingFileDetail(e.st.ScenarioDir + name))
        .inBoxes(missingFileWords(e.st.ScenarioDir + name));
  }
}

}  // namespace

After Engine::Cmd_p(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  switch (letterAt(line, 3)) {
    case u'c': slotLoadForm(*this, line); break;
    case u'l': layForm(*this, line); break;
    case u's': partForm(*this, line); break;
    case u'r': spriteForm(*this, line); break;
    case u'a': sceneForm(*this, line); break;
    default: plainForm(*this, line); break;
  }
  return After::Next;
}

After Engine::Cmd_b(const Text& line) {
  if (st.ReplayMode == 1) return After::Next;
  // ":bg" and its six numbers are accepted and change nothing.
  if (letterAt(line, 3) == u'g') return After::Next;
  const Colour c = toInt32(argText(line, 3));
  Picture1->setBackColor(c);
  Picture_pool2->setBackColor(c);
  st.BackColor = c;
  return After::Next;
}

After Engine::Cmd_dg(const Text&) {
  if (st.ReplayMode == 1) return After::Next;
  // Some decoders leave the bottom rows of a picture black. The calibration
  // picture is light down to its bottom edge, so black at (50, 97..99) shows
  // how many rows every later picture copy must leave out.
  Surface& calibration = imag(10);
  calibration.setPicture(pf.graphics.loadPicture(resolvePath(st.ScenarioDir + u"jpcheck.dat")));
  st.PictureRowShift = 0;
  if (calibration.pixel(50, 99) == kBlack) st.PictureRowShift = 1;
  if (calibration.pixel(50, 98) == kBlack) st.PictureRowShift = 2;
  if (calibration.pixel(50, 97) == kBlack) st.PictureRowShift = 3;
  return After::Next;
}

}  // namespace tova
