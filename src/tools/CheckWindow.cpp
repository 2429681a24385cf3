// The check window "チェック": the script variables by hundreds and the
// picture names, printed when a page button is pressed (a snapshot, not a
// live view).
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
  Surface& out = *Picture21;
  out.clear();
  const std::vector<Text> rows = CheckPageRows(Index);
  for (std::size_t i = 0; i < rows.size(); ++i) out.print(rows[i], i + 1 < rows.size());
}

}  // namespace tova
