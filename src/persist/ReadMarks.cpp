// Read marks: one byte per scenario body line, kept in "Rech.dat" beside the
// scenario across runs.
#include "core/DataFiles.h"
#include "core/Engine.h"

#include <algorithm>

namespace tova {

namespace {
constexpr std::size_t kMarkBytes = kMaxLines + 1;
}

void Engine::Load_Readcheck() {
  const Text path = st.ScenarioDir + u"Rech.dat";
  // A link named "Rech.dat" is no file of the reader's: it is neither read
  // nor, at the next save, written through.
  if (!fileExists(path, FileKind::Record)) return;
  const std::string bytes = readFileBytes(path, FileKind::Record);
  // Lines past the end of a shorter file count as unread.
  for (std::size_t i = 0; i < kMarkBytes; ++i)
    st.ReadMarks(static_cast<long>(i)) = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
  savedMarks_ = readMarksBytes();
}

std::string Engine::readMarksBytes() {
  std::string bytes(kMarkBytes, '\0');
  for (std::size_t i = 0; i < kMarkBytes; ++i) bytes[i] = static_cast<char>(st.ReadMarks(static_cast<long>(i)));
  return bytes;
}

void Engine::Save_Readcheck() {
  if (st.ScenarioDir.empty()) return;  // no scenario was ever loaded
  const Text path = st.ScenarioDir + u"Rech.dat";
  // The marks go at the start of the file; a longer file keeps its tail. The
  // file is replaced as a whole, so a crash never leaves it half written.
  std::string bytes = fileExists(path, FileKind::Record) ? readFileBytes(path, FileKind::Record) : std::string();
  const std::string marks = readMarksBytes();
  bytes.replace(0, std::min(bytes.size(), kMarkBytes), marks);
  writeFileAtomically(path, bytes);
  savedMarks_ = marks;
}

void Engine::SaveMarksAtPageEnd() {
  if (st.ScenarioDir.empty()) return;
  const std::uint32_t now = pf.clock.tick();
  if (marksSavedAtPageEnd_ && now - lastMarksSave_ < kMarksSaveEveryMs) return;
  if (readMarksBytes() == savedMarks_) return;
  marksSavedAtPageEnd_ = true;
  lastMarksSave_ = now;
  try {
    Save_Readcheck();
  } catch (const RuntimeError& e) {
    // Said once a run; reading goes on, and the save on closing says it
    // again if it still fails then.
    if (!marksFailureShown_) {
      marksFailureShown_ = true;
      TellMarksNotSaved(e);
    }
  }
}

void Engine::TellMarksNotSaved(const RuntimeError& e) {
  FileFailureBox(u"既読の記録を保存できませんでした。", resolvePath(st.ScenarioDir + u"Rech.dat"), e);
}

void Engine::LeaveMarksFolder() {
  if (st.ScenarioDir.empty()) return;
  try {
    Save_Readcheck();
  } catch (const RuntimeError& e) {
    TellMarksNotSaved(e);
  }
}

void Engine::ReadMarksOfNewFolder() {
  for (long i = 0; i <= kMaxLines; ++i) st.ReadMarks(i) = 0;
  Load_Readcheck();
  // What is in memory now is what the folder holds: the next page end writes
  // only what is read from here on.
  savedMarks_ = readMarksBytes();
}

void Engine::SkipRead_Main() {
  if (st.TextHidden == 1) return;
  if (st.ChoiceCount > 0 || st.RestrictedMode == 1 || st.ReplayMode == 1) return;
  st.SkipMode = 1;
  st.FastText = 1;
  st.NoWait = 1;
  for (const char* item : {"Siorin", "Option1", "Version", "DeleteFont", "SkipRead"}) menus[item].setEnabled(false);
}

void Engine::SkipRead_Click() {
  if (st.RestrictedMode == 1) return Refuse(u"タイトルでは早送りできません");
  if (st.ReplayMode == 1) return Refuse(ReplayRefusal(u"早送りできません"));
  if (st.ChoiceCount > 0) return Refuse(u"選択肢を選ぶまで早送りできません");
  SkipRead_Main();
}

}  // namespace tova
