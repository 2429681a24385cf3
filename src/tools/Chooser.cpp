// The author's way into the engine: pick any scenario file with the open-file
// dialog and start it at its header's start line or at a chapter chosen with
// a digit key. Works only while no scenario is loaded: in author mode at a
// start that found none, and after a story has ended with ":e".
#include <sys/stat.h>

#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/ScenarioStart.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
// The dialog's filters, each as display text and pattern, every piece ended
// by NUL.
std::u16string filterList() {
  std::u16string list;
  for (const char16_t* piece : {u"ﾃｷｽﾄﾌｧｲﾙ(*.txt)", u"*.txt", u"datﾌｧｲﾙ(*.dat)", u"*.dat", u"全てのﾌｧｲﾙ(*.*)", u"*.*"}) {
    list += piece;
    list.push_back(u'\0');
  }
  return list;
}

// Why the chosen file cannot be a scenario whatever it holds, or empty.
std::u16string notAScenarioFile(const std::string& file) {
  struct stat sb;
  if (::stat(file.c_str(), &sb) != 0) return {};  // the read says why
  if (!S_ISREG(sb.st_mode)) return u"通常のファイルではありません。";
  const std::size_t limit = sizeLimit(FileKind::Scenario);
  if (static_cast<std::uint64_t>(sb.st_size) > limit)
    return u"シナリオの上限（" + fromUtf8(std::to_string(limit >> 20)) + u" MB）より大きいファイルです。";
  return {};
}
}  // namespace

void Engine::EnterAuthorMode() {
  AuthorMode = true;
  menus["dosuru"].setVisible(true);
  menus["dosuru"].setEnabled(true);
  pf.window.setCheckButtonVisible(true);
}

void Engine::dosuru_Click() {
  if (st.ScenarioLoaded == 1) return;
  StartTextSurfaces(*this);
  const bool kept = Picture1->keepsDrawing();
  Picture1->setKeepsDrawing(true);
  const std::optional<std::string> chosen = pf.dialogs.openFile(u"", toUtf8(currentDirectory()), filterList());
  Picture1->setKeepsDrawing(kept);
  if (!chosen || chosen->empty()) return;
  pf.window.processEvents();
  Picture1->clear();
  Picture1->setPicture(nullptr);
  Picture_pool2->setPicture(nullptr);

  // The engine writes paths with "\", as the scenario's folder is cut off at
  // the last one.
  Text path = fromUtf8(*chosen);
  for (auto& c : path)
    if (c == u'/') c = u'\\';
  // Too large, no regular file, not readable: the author is told which file
  // and why, and the reader stays without a scenario as for a file that is no
  // scenario.
  const std::string file = resolvePath(path);
  if (const std::u16string why = notAScenarioFile(file); !why.empty()) {
    std::fprintf(stderr, "tovalune: %s cannot be opened as a scenario\n", file.c_str());
    pf.dialogs.messageBox(u"シナリオを開けませんでした。\r\nファイル: " + fromUtf8(file) + u"\r\n理由: " + why,
                          u"トヴァルネ", MsgIcon::Warning, MsgButtons::Ok);
    return;
  }
  std::string bytes;
  try {
    bytes = readFileBytes(path, FileKind::Scenario);
  } catch (const RuntimeError& e) {
    FileFailureBox(u"シナリオを開けませんでした。", file, e);
    return;
  }
  const std::size_t eol = bytes.find_first_of("\r\n");
  if (decodeCp932(bytes.substr(0, eol)) != u"sn") return;

  LeaveMarksFolder();
  st.ScenarioPath = path;
  Bounded<int32, 30> kstart;
  Bounded<Text, 30> kname;
  int32 chapters = 0;
  MainLoad(path, kstart, kname, chapters);
  ReadMarksOfNewFolder();
  st.Pages(1).startLine = 1;
  if (st.LineNo > 0 || chapters == 0) {
    if (st.LineNo <= 0) st.LineNo = 0;
    Picture1->clear();
  } else {
    ChapterPrompt(kstart, kname, chapters);
  }

  StartPageOne(*this);
  Main_1();
}

void Engine::ChapterPrompt(const Bounded<int32, 30>& Kstart, const Bounded<Text, 30>& Kname, int32 count) {
  Picture1->clear();
  Picture1->print(u"どこから読み始めますか？", true);
  Picture1->print(u" ", true);
  Picture1->print(u" 0 : 初めから", true);
  for (int32 i = 1; i <= count; ++i)
    Picture1->print(printNumberText(i) + u":" + printNumberText(i) + u"章「" + Kname(i) + u"」", true);
  Picture1->print(u"番号をキーボードで入力して下さい。", true);
  do {
    pf.window.processEvents();
    st.LineNo = -1;
    for (int32 i = 0; i <= count; ++i) {
      if (pf.keyboard.isDown(vk::Digit0 + i) || pf.keyboard.isDown(vk::Numpad0 + i)) {
        st.LineNo = i == 0 ? 0 : Kstart(i);
        st.Pages(1).startLine = st.LineNo;
      }
    }
    // Shift+Esc ends the program here as everywhere; the wait sleeps between
    // looks at the keys rather than spinning.
    if (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift)) EndProgram();
    if (st.LineNo < 0) WaitFor(10);
  } while (st.LineNo < 0);
}

}  // namespace tova
