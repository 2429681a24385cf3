#include "seam/fake/FakeServices.h"

namespace tova::fake {

MsgResult FakeDialogs::messageBox(const std::u16string& text, const std::u16string& title, MsgIcon icon,
                                  MsgButtons buttons) {
  shown.push_back({text, title, icon, buttons});
  if (onShow) onShow(shown.back());
  if (!answers.empty()) {
    MsgResult r = answers.front();
    answers.pop_front();
    return r;
  }
  return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

std::optional<std::string> FakeDialogs::openFile(const std::u16string&, const std::string&, const std::u16string&) {
  if (fileAnswers.empty()) return std::nullopt;
  auto r = fileAnswers.front();
  fileAnswers.pop_front();
  return r;
}

}  // namespace tova::fake
