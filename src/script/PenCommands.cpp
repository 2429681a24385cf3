// Pen position commands: ":x" and ":y" place the pens of both text surfaces,
// ":xc" centres the next line, ":@" turns the page without a stop.
#include <cmath>

#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

void Engine::Cmd_x(Text& line, int16& tuzu, int16&) {
  tuzu = 1;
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
}

void Engine::Cmd_y(Text& line, int16& tuzu, int16&) {
  tuzu = 1;
  const double y = toInt16(argText(line, 3), false);
  Picture1->setCurrentY(y);
  Picture_pool2->setCurrentY(y);
}

void Engine::Cmd_PageBreak(Text&, int16& tuzu, int16&) {
  Page_memory();
  st.NewPageRequest = 0;
  st.PageNo = st.PageNo + 1;
  tuzu = 1;
  RestoreBackground();
  LeaveWriteMain();
}

}  // namespace tova
