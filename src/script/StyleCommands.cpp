// Text style commands: ":s…" shadow offset and colour and the four font
// styles, ":c" the text colour. Both act on both text surfaces alike, so the
// text layer stays a faithful copy of the screen.
#include <cmath>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

After Engine::Cmd_s(const Text& line) {
  const char16_t x = letterAt(line, 3);
  if (x == u'k') {
    st.TextEffect = toInt16(argText(line, 4), false);
    return After::Next;
  }
  if (x == u'c') {
    // The shadow colour never fails: a malformed operand is black.
    double v = leadingNumber(argText(line, 4));
    double r = std::nearbyint(v);
    st.ShadowColor = r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<Colour>(r) : 0;
    return After::Next;
  }
  const int16 d = toInt16(line.size() >= 4 ? Text(1, line[3]) : Text(), false);
  const bool on = x != u'f';
  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    FontStyle style = s->fontStyle();
    switch (d) {
      case 1: style.strikethru = on; break;
      case 2: style.italic = on; break;
      case 3: style.bold = on; break;
      case 4: style.underline = on; break;
      default: return After::Next;
    }
    s->setFontStyle(style);
  }
  return After::Next;
}

After Engine::Cmd_c(const Text& line) {
  const Colour c = toInt32(argText(line, 3), false);
  Picture1->setForeColor(c);
  Picture_pool2->setForeColor(c);
  return After::Next;
}

}  // namespace tova
