// The text hook: the story's text, as it is shown, goes to the TextOut the
// program was given, one row at a time (a row that a click stops in the middle
// goes out whole, when it ends), and the text of each step as one sentence
// when the step stops. Every way of reading (letter by letter, the fast-forward,
// the Ctrl skip) writes the same rows. Read-back and redraws show old text
// again and are not told; the choice highlight neither.
#include "core/Engine.h"

namespace tova {

void Engine::hookLetters(const Text& letters, int mode) {
  if (mode == 0 || mode == 1) {
    historyLetters(letters);
    // The page-end sign is the reader's, not the story's.
    if (st.ReplayMode == 1 || letters == u"  》") return;
    lettersShown_ += letters.size();
    if (!textOut) return;
    hookLine_ += letters;
    hookSentence_ += letters;
    if (mode == 1) hookRowEnd();
  }
}

void Engine::hookRowEnd() {
  if (!textOut || hookLine_.empty()) return;
  textOut->line(hookLine_);
  hookLine_.clear();
}

void Engine::hookStop() {
  if (!textOut) return;
  // A stop inside a row leaves the row open: it goes out when it ends, or
  // when the page ends with it.
  if (st.NewPageRequest == 1) hookRowEnd();
  // Pages skipped over by the fast-forward are not sentences to look up.
  if (!hookSentence_.empty() && st.SkipMode == 0) textOut->sentence(hookSentence_);
  hookSentence_.clear();
}

}  // namespace tova
