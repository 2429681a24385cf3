// The check window "チェック": the script variables by hundreds and the
// picture names, printed when a page button is pressed (a snapshot, not a
// live view). The three designed buttons show the first three hundreds; the
// arrows step through all eight. Each variable is drawn in a column of its
// own, so a long row is never cut at the window's edge.
#include "core/Engine.h"
#include "core/Numbers.h"

namespace tova {

void Engine::Command4_Click() { Form2.setVisible(true); }

void Engine::Command1_Click() { Form2.setVisible(false); }

std::vector<Text> Engine::CheckPageRows(int Index) {
  std::vector<Text> rows;
  for (int r = 1; r <= 10; ++r) {
    Text row;
    for (int c = 1; c <= 10; ++c) {
      const int n = Index * 100 + 10 * (r - 1) + c;
      row += printNumberText(n) + u":" + printNumberText(st.Vars(n)) + u"  ";
    }
    rows.push_back(row);
  }
  rows.emplace_back();
  auto names = [&](int from, int to) {
    Text text;
    for (int i = from; i <= to; ++i) text += printNumberText(i) + u": " + st.PictureNames(i) + u"   ";
    rows.push_back(text);
  };
  names(1, 3);
  names(4, 6);
  names(7, 10);
  return rows;
}

void Engine::Command2_Click(int Index) {
  CheckPageShown = ((Index % kCheckPages) + kCheckPages) % kCheckPages;
  Surface& out = *Picture21;
  out.clear();
  const double column = out.width() / 10;
  for (int r = 1; r <= 10; ++r) {
    for (int c = 1; c <= 10; ++c) {
      const int n = CheckPageShown * 100 + 10 * (r - 1) + c;
      out.setCurrentX((c - 1) * column);
      out.print(numberText(n) + u":" + numberText(st.Vars(n)), false);
    }
    out.print(u"", true);
  }
  const std::vector<Text> rows = CheckPageRows(CheckPageShown);
  for (std::size_t i = 10; i < rows.size(); ++i) out.print(rows[i], i + 1 < rows.size());
}

void Engine::CheckPageStep(int step) { Command2_Click(CheckPageShown + step); }

}  // namespace tova
