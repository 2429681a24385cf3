// The error boxes: the run-time error report that asks the player to tell the
// author the error number and then ends the program, and the box for a
// failure the player must know of while the program goes on.
#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
// Details go into a box shortened: a bad line of ten megabytes would take the
// box minutes to lay out.
constexpr std::size_t kDetailLimit = 200;

std::string shortened(const std::string& s) {
  if (s.size() <= kDetailLimit) return s;
  std::size_t cut = kDetailLimit;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
  return s.substr(0, cut) + "…";
}

const char16_t* meaning(int number) {
  switch (number) {
    case err::InvalidCall: return u"プロシージャの呼び出し、または引数が不正です。";
    case err::Overflow: return u"オーバーフローしました。";
    case err::OutOfMemory: return u"メモリが不足しています。";
    case err::Subscript: return u"インデックスが有効範囲にありません。";
    case err::DivisionByZero: return u"0 で除算しました。";
    case err::TypeMismatch: return u"型が一致しません。";
    case err::Interrupted: return u"シナリオが止まらずに繰り返しているため、中断しました。";
    case err::Internal: return u"内部エラーです。";
    case err::BadFileName: return u"ファイル名が不正です。";
    case err::FileNotFound: return u"ファイルが見つかりません。";
    case err::DeviceIo: return u"デバイス I/O エラーです。";
    case err::DiskFull: return u"ディスクの空き容量が不足しています。";
    case err::PastEndOfFile: return u"ファイルにこれ以上データがありません。";
    case err::PermissionDenied: return u"書き込みできません（読み取り専用か、書き込みが許可されていません）。";
    case err::PathAccess: return u"ファイルにアクセスできません（リンクや通常のファイルでないものには書き込みません）。";
    case err::PathNotFound: return u"パスが見つかりません。";
    case err::InvalidProperty: return u"プロパティの値が不正です。";
    case err::InvalidPicture: return u"ピクチャが不正です。";
    default: return u"";
  }
}

// What the error number means, in plain words for the standard-error line.
const char* plainWords(int number) {
  switch (number) {
    case err::InvalidCall: return "an impossible operand";
    case err::Overflow: return "a number too large for its place";
    case err::OutOfMemory: return "out of memory";
    case err::Subscript: return "a number outside its table (a slot, flag, label or count too high)";
    case err::DivisionByZero: return "a division by zero";
    case err::TypeMismatch: return "text where a number belongs";
    case err::Interrupted: return "a circle of lines that never stops";
    case err::Internal: return "a failure inside the reader or a library";
    case err::DeviceIo: return "a device that failed";
    case err::DiskFull: return "a full disk";
    case err::BadFileName: return "a bad file name";
    case err::FileNotFound: return "a file that is not there";
    case err::PastEndOfFile: return "a file that ends early";
    case err::PermissionDenied: return "a file that may not be written";
    case err::PathAccess: return "a file that may not be replaced (a link or no regular file)";
    case err::PathNotFound: return "a folder that is not there";
    case err::InvalidProperty: return "a value the screen refuses";
    case err::InvalidPicture: return "a picture that cannot be decoded";
    default: return "a run-time error";
  }
}

// What went wrong, for a box: in Japanese where the error says it so (the
// standard-error line keeps the English), else the detail as it is.
std::u16string boxDetail(const RuntimeError& e) {
  if (!e.boxDetail().empty()) return e.boxDetail();
  return e.detail().empty() ? std::u16string() : fromUtf8(shortened(e.detail()));
}

// For the author, below the fixed text: where the story stood (file and
// line), the line itself, and what went wrong; the same as one line on
// standard error. Empty when no scenario line was running.
std::u16string authorLines(Engine& e, const RuntimeError& error) {
  // The line the error names itself (a loop is caught past its start), else
  // the line that was running.
  const int32 k = error.scenarioLine() > 0 ? static_cast<int32>(error.scenarioLine()) : e.st.LineNo;
  if (e.st.ScenarioLoaded != 1 || k < 1 || k > kMaxLines) return {};
  const std::string place = e.ScenarioPlace(k);
  const std::string line = shortText(e.st.ScriptLines(k), 60);
  std::string what = plainWords(error.number());
  if (!error.detail().empty()) what += ": " + shortened(error.detail());
  e.LastErrorFileLine = e.HeaderLines + k;
  e.LastErrorLine = place + ": error: run-time error " + std::to_string(error.number()) + ", " + what + " in \"" + line + "\"";
  if (!e.onAuthorWarning) std::fprintf(stderr, "%s\n", e.LastErrorLine.c_str());
  std::u16string text = fromUtf8(place) + u"\r\n" + fromUtf8(line);
  std::u16string meaningText = meaning(error.number());
  if (!meaningText.empty()) text += u"\r\n" + meaningText;
  const std::u16string detail = boxDetail(error);
  if (!detail.empty()) text += u"\r\n" + detail;
  return text;
}

const char16_t* kContact =
    u"エラー詳細と共にエラー番号を作者にお知らせ下さい\r\n連絡先は「初めにお読み下さい.html」を参照して下さい";

// The one place that builds the text of the run-time error report. The plain
// report (an error no procedure of the story handled) adds what the number
// means and what went wrong.
std::u16string reportText(const RuntimeError& e, bool plain) {
  std::u16string text = u"実行時エラー '" + fromUtf8(std::to_string(e.number())) + u"'\r\n";
  if (plain) {
    text += meaning(e.number());
    text += u"\r\n";
    const std::u16string detail = boxDetail(e);
    if (!detail.empty()) text += detail + u"\r\n";
  }
  return text + kContact;
}

void logError(const RuntimeError& e) {
  std::fprintf(stderr, "tovalune: run-time error %d: %s\n", e.number(), shortened(e.detail()).c_str());
}
}  // namespace

void Engine::RuntimeErrorReport(const RuntimeError& e) {
  std::u16string text = reportText(e, false);
  const std::u16string place = authorLines(*this, e);
  if (!place.empty()) text += u"\r\n\r\n" + place;
  else logError(e);
  pf.dialogs.messageBox(text, u"エラー発生！", MsgIcon::Stop, MsgButtons::Ok);
  EndProgram(1);
}

void Engine::PlainErrorReport(const RuntimeError& e) {
  std::u16string text = reportText(e, true);
  if (e.fileLine() > 0) {
    // An error of the file itself (the loader's): the place editors jump to,
    // on standard error and in the box.
    LastErrorFileLine = e.fileLine();
    LastErrorLine = FilePlace(e.fileLine()) + ": error: run-time error " + std::to_string(e.number()) + ", " +
                    plainWords(e.number()) + (e.detail().empty() ? "" : ": " + shortened(e.detail()));
    if (!onAuthorWarning) std::fprintf(stderr, "%s\n", LastErrorLine.c_str());
    // With the detail said in the box's own words above, the place alone;
    // otherwise the standard-error line, detail and all.
    text += u"\r\n\r\n" + fromUtf8(e.boxDetail().empty() ? LastErrorLine : FilePlace(e.fileLine()));
  } else {
    logError(e);
  }
  pf.dialogs.messageBox(text, u"エラー発生！", MsgIcon::Stop, MsgButtons::Ok);
  // An error nothing handled ends the program on the spot, without the
  // closing handlers: the state may be half made (a load that failed before
  // the read marks were read), and saving it would overwrite the player's
  // read marks with empty ones.
  AbortProgram(1);
}

void Engine::FileFailureBox(const std::u16string& what, const std::string& file, const RuntimeError& e) {
  logError(e);
  if (quietClose_) return;  // closing on a signal: nobody may be there to answer
  // A writer's detail is the path with its English reason after it, "path
  // (read-only)": the box names the path and gives the reason in Japanese.
  std::string path = file;
  if (const std::size_t cut = path.rfind(" ("); cut != std::string::npos && !path.empty() && path.back() == ')')
    path.resize(cut);
  pf.dialogs.messageBox(what + u"\r\nファイル: " + fromUtf8(shortened(path)) + u"\r\n理由: " + meaning(e.number()),
                        u"トヴァルネ", MsgIcon::Warning, MsgButtons::Ok);
}

std::string Engine::FilePlace(long fileLine) const {
  // The file's whole path, with "/" between folders: the reader works in the
  // story's folder, the author's shell or editor elsewhere.
  Text path = st.ScenarioPath.empty() ? storyScenarioPath() : st.ScenarioPath;
  for (auto& c : path)
    if (c == u'\\') c = u'/';
  return toUtf8(path) + ":" + std::to_string(fileLine);
}

std::string Engine::ScenarioPlace(int32 k) const { return FilePlace(HeaderLines + static_cast<long>(k)); }

void Engine::AuthorWarning(const std::string& message, bool restarts) {
  if (onAuthorWarning) return onAuthorWarning(message, restarts);
  std::fprintf(stderr, "%s: warning: %s\n", ScenarioPlace(st.LineNo).c_str(), message.c_str());
}

void Engine::NoteMissingFile(const Text& enginePath) {
  if (!enginePath.empty() && !fileExists(enginePath)) AuthorWarning(missingFileDetail(enginePath));
}

}  // namespace tova
