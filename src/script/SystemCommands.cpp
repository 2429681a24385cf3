// Engine commands ":d…": story and title mode, the page history cut, the
// return to the title, the bookmark screen, the endings record, the
// brush-face check; and the chapter marker ":k".
#include "core/Engine.h"
#include "core/Numbers.h"
#include "script/ReadDate.h"

namespace tova {

After Engine::Cmd_d(const Text& line) {
  const char16_t sub = letterAt(line, 3);
  if (st.ReplayMode == 1 && sub != u'j' && sub != u'w') return After::Next;
  switch (sub) {
    case u'n':
      st.RestrictedMode = 0;
      menus["save"].setEnabled(true);
      menus["load"].setEnabled(true);
      return After::Next;
    case u'f':
      st.SkipMode = 0;
      st.RestrictedMode = 1;
      menus["save"].setEnabled(false);
      menus["load"].setEnabled(false);
      for (const char* item : kTopMenuItems)
        menus[item].setEnabled(true);
      return After::Next;
    case u'p': {
      // The current page becomes page 1: its start, all but the note that
      // only the reset and the bookmark files touch.
      const Text note = st.Pages(1).note;
      st.Pages(1) = st.Pages(st.PageNo);
      st.Pages(1).note = note;
      st.PageNo = 1;
      return After::Next;
    }
    case u'r':
      Save_Readcheck();
      Syokika();
      st.Vars(492) = 1;
      Timer2.setEnabled(true);
      return After::Stop;
    case u'l':
      st.BookmarkScreenMode = 2;
      st.SlotBase = 0;
      Picture1->setPicture(nullptr);
      Picture_pool2->setPicture(nullptr);
      Savefile_open();
      return After::Stop;
    case u'c': {
      Args a;
      ReadDate(argText(line, 4), a);
      const int32 form = toInt32(a(1));
      if (form == 1) Endcheck1();
      else if (form == 2) RecordEnding(toInt32(a(2)), toInt32(a(3)));
      return After::Next;
    }
    case u'w':
      EndingsLine();
      return After::Next;
    case u'j':
      Errcheck();
      return After::Next;
    case u'g':
      return Cmd_dg(line);
    default:
      return After::Next;
  }
}

void Engine::Errcheck() {
  auto tryFace = [this](const Text& face) {
    try {
      Picture1->setFontName(face);
      return true;
    } catch (const RuntimeError&) {
      return false;
    }
  };
  st.FontTable(1, 1) = u"ＤＦ行書体";
  st.FontTable(2, 1) = u"ＤＦ行書体";
  if (!tryFace(st.FontTable(2, 1))) st.FontTable(2, 1) = u"×";
  if (st.FontTable(2, 1) == u"×") {
    st.FontTable(2, 1) = u"HG正楷書体-PRO";
    if (!tryFace(st.FontTable(2, 1))) st.FontTable(2, 1) = u"×";
  }
  if (st.FontTable(2, 1) == u"×") st.FontTable(2, 1) = st.DefaultFontName;
  tryFace(st.DefaultFontName);
}

After Engine::Cmd_k(const Text&) { return After::Next; }

}  // namespace tova
