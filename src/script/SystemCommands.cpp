// Engine commands ":d…" and the chapter marker ":k".
#include "core/Engine.h"

namespace tova {

void Engine::Cmd_d(Text& line, int16& tuzu, int16& goch) {
  char16_t sub = line.size() >= 3 ? line[2] : u'\0';
  if (sub >= u'A' && sub <= u'Z') sub = static_cast<char16_t>(sub - u'A' + u'a');
  switch (sub) {
    case u'g':
      Cmd_dg(line, tuzu, goch);
      return;
    case u'r':
    case u'l':
      // The return to the title and the bookmark screen stop the step.
      return;
    default:
      // ":dj", ":dw", ":dn", ":df", ":dp", ":dc": the reader's own engine
      // commands, taken and passed over for now.
      tuzu = 1;
      return;
  }
}

void Engine::Cmd_k(Text&, int16& tuzu, int16&) { tuzu = 1; }

}  // namespace tova
