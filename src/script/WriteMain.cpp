// The line interpreter: a command line goes to its command family; a text
// line is drawn letter by letter, with the marks that decide where the reader
// stops, where a row ends and where a page ends.
#include "core/Engine.h"
#include "script/CommandTable.h"
#include "script/ReadDate.h"

namespace tova {

namespace {
bool isSentenceEnd(char16_t c) { return c == u'。' || c == u'」' || c == u'』'; }
bool isMark(char16_t c) { return c == u'<' || c == u'>'; }

}  // namespace

void Engine::WriteMain(Text& LineOfText, int32 lm, int16& tuzu, int32 ii, int16& goch) {
  try {
    interpretLine(LineOfText, lm, tuzu, ii, goch);
  } catch (const RuntimeError& e) {
    RuntimeErrorReport(e);
  }
}

void Engine::interpretLine(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch) {
  // Entry: a command line first goes to its command.
  if (!L.empty() && L[0] == u':') {
    if (L.size() >= 2 && L[1] == u'@' && st.ReplayMode == 1) {
      // A replay never passes a page break.
      st.RestoreRequest = 1;
      goch = 0;
      return;
    }
    if (const CommandLetter* command = FindCommand(letterAt(L, 2))) {
      // A command line is never drawn: its handler runs and says whether the
      // step goes on with the next line at once.
      st.CommandTaken = 1;
      const After after = (this->*command->run)(L);
      st.CommandTaken = 0;
      tuzu = after == After::Next ? 1 : 0;
      return;
    }
  }
  textLoop(L, lm, tuzu, ii, goch);
}

void Engine::textLoop(Text& L, int32 lm, int16& tuzu, int32 ii, int16& goch) {
  const int32 len = static_cast<int32>(L.size());
  auto at = [&](int32 col) -> char16_t { return col >= 1 && col <= len ? L[static_cast<std::size_t>(col - 1)] : u'\0'; };
  auto letterAt = [&](int32 col) { return Text(1, at(col)); };
  bool stopInside = false;  // this call set a stop inside the line
  char16_t last = u'\0';    // the current letter of the last column processed

  int32 col = ii;
  for (; col <= lm; ++col) {
    const char16_t cur = at(col);
    const char16_t next = at(col + 1);
    last = cur;

    // 1. Redraw of the current page: stop where the reader stands.
    if (st.ReplayToCurrent == 1) {
      const bool stopLine = st.LineNo == st.Pages(st.PageNo + 1).startLine;
      if (stopLine && st.PageRedrawRequest == 1) return;
      if (stopLine && st.ResumeColumn > 0) {
        // The reader stood at a stop inside this line: it comes back as it
        // stood, up to the stop, and the next step goes on with the rest on
        // the same row.
        if (col > st.ResumeColumn) {
          st.RestoreRequest = 0;
          goch = 0;
          return;
        }
      } else if (stopLine && col == lm - 1) {
        if (!isMark(cur) && isSentenceEnd(next)) {
          Letter_write(Text{cur, next}, 1);
        } else if (!isMark(cur)) {
          Letter_write(letterAt(col), 1);
        } else if (!isMark(next)) {
          EndRow();
        } else {
          // Both last characters are marks: the row ends here as well, so the
          // redraw stops on the line where the reader stands.
          EndRow();
        }
        st.RestoreRequest = 0;
        goch = 0;
        return;
      }
    }

    // 2. Replay: no delays, only the text layer, stop at the page's end.
    if (st.ReplayMode == 1) {
      if (cur != u'>' && cur != u'<' && cur != u'@') {
        Letter_write(letterAt(col), 0);
        goch = 1;
        continue;
      }
      if (col < lm && isMark(next)) {
        tuzu = 1;
        return;
      }
      if (col == lm) {
        if (st.LineNo < st.Pages(st.ReplayPage + 1).startLine) {
          EndRow();
          return;
        }
        st.RestoreRequest = 1;
        goch = 0;
        return;
      }
      // A single mark inside a replayed line is skipped, as normal reading
      // does: the page comes back as it was first shown.
      continue;
    }

    // 3. Normal reading: the marks first.
    if (next == u'@') {
      Letter_write(letterAt(col), 1);
      Letter_write(u"  》", 1);
      st.NewPageRequest = 1;
      st.RestoreRequest = 1;
      return;
    }
    if (next == u'>' && col + 1 != lm) {
      if (at(col + 2) == u'>') {
        Letter_write(letterAt(col), 0);
        return;
      }
      Letter_write(letterAt(col), 0);
      st.ResumeLimit = static_cast<int16>(lm);
      st.ResumeColumn = col + 1;
      stopInside = true;
      break;
    }
    if (next == u'<' && col + 1 != lm) {
      if (at(col + 2) == u'<') {
        tuzu = 1;
        Letter_write(letterAt(col), 0);
        return;
      }
      // The "<" is removed; the current letter is an ordinary one.
      ++col;
      writeOrdinary(cur);
      continue;
    }
    if (cur == u'。' && col != lm) {
      if (next == u'<') {
        Letter_write(letterAt(col), 0);
        ++col;
        last = next;
        // The "<" now comes up as the current letter and is removed.
        letterDelay();
        continue;
      }
      if (next != u'」' && next != u'』') {
        Letter_write(letterAt(col), 0);
        st.ResumeLimit = static_cast<int16>(lm);
        st.ResumeColumn = col;
        stopInside = true;
        break;
      }
    }
    writeOrdinary(cur);
  }

  // Line end.
  if (!stopInside) EndRow();
  if (st.ReplayMode == 1) return;
  if (stopInside || last == u'。' || last == u'」' || last == u'』' || last == u'>') {
    goch = 0;
  } else {
    goch = 1;
  }
}

void Engine::letterDelay() {
  const int32 delay = st.LetterDelay * (1 - st.FastText * (1 - st.RestrictedMode));
  if (delay <= 0) return;
  WaitFor(static_cast<std::uint32_t>(delay));
}

void Engine::writeOrdinary(char16_t letter) {
  // Every ordinary letter costs one letter delay; a mark costs the delay but
  // is never drawn.
  letterDelay();
  if (letter == u'<' || letter == u'>') return;
  Letter_write(Text(1, letter), 0);
}

}  // namespace tova
