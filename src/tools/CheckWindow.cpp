// The check window "チェック": the script variables by hundreds and the
// picture names, printed when a page button is pressed. The three designed
// buttons show the first three hundreds; the arrows step through all eight.
// Each variable is drawn in a column of its own, so a long row is never cut
// at the window's edge. Below, every flag that is not 0. While the window is
// open the page shown follows the story after every step, and the author
// may set a flag ("30=1").
#include <string>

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
  for (std::size_t i = 10; i < rows.size(); ++i) out.print(rows[i], true);
  // The flags that are not 0, as many as the row holds.
  out.print(u"", true);
  Text set = u"0 以外:";
  for (long n = 1; n <= kMaxVars; ++n) {
    if (st.Vars(n) == 0) continue;
    const Text item = u" " + numberText(static_cast<double>(n)) + u"=" + numberText(st.Vars(n));
    if (out.textWidth(set + item + u" …") > out.width()) {
      set += u" …";
      break;
    }
    set += item;
  }
  out.print(set, false);
  CheckPagePrinted = true;
}

void Engine::CheckFollowsTheStory() {
  if (Form2.visible && CheckPagePrinted) Command2_Click(CheckPageShown);
}

bool Engine::SetFlagFromCheckWindow(const std::string& assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  // Both sides whole numbers, nothing else.
  auto whole = [](const std::string& s, long long& v) {
    std::size_t used = 0;
    try {
      v = std::stoll(s, &used);
    } catch (const std::exception&) {
      return false;
    }
    return used == s.size();
  };
  long long flag = 0, value = 0;
  if (!whole(assignment.substr(0, eq), flag) || !whole(assignment.substr(eq + 1), value)) return false;
  if (flag < 1 || flag > kMaxVars || value < INT32_MIN || value > INT32_MAX) return false;
  st.Vars(flag) = static_cast<int32>(value);
  Command2_Click(CheckPageShown);
  return true;
}

void Engine::CheckPageStep(int step) { Command2_Click(CheckPageShown + step); }

}  // namespace tova
