// Pen position commands: ":x" and ":y" place the pens of both text surfaces,
// ":xc" centres the next line, ":@" turns the page without a stop.
#include <cmath>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

After Engine::Cmd_x(const Text& line) {
  double x;
  if (letterAt(line, 3) == u'c') {
    const double w = Picture1->textWidth(st.ScriptLines(st.LineNo + 1));
    const double width = Picture1->width() / 20.0;  // twips to points
    x = std::floor(width - w) / 2;
  } else {
    x = toInt16(argText(line, 3), false);
  }
  Picture1->setCurrentX(x);
  Picture_pool2->setCurrentX(x);
  return After::Next;
}

After Engine::Cmd_y(const Text& line) {
  const double y = toInt16(argText(line, 3), false);
  Picture1->setCurrentY(y);
  Picture_pool2->setCurrentY(y);
  return After::Next;
}

After Engine::Cmd_PageBreak(const Text&) {
  Page_memory();
  st.NewPageRequest = 0;
  st.PageNo = st.PageNo + 1;
  RestoreBackground();
  return After::Next;
}

}  // namespace tova
