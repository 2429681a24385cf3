// The run-time error reports: a fixed box that asks the player to tell the
// author the error number, then the end of the program.
#include <cstdio>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
const char16_t* meaning(int number) {
  switch (number) {
    case err::InvalidCall: return u"プロシージャの呼び出し、または引数が不正です。";
    case err::Overflow: return u"オーバーフローしました。";
    case err::OutOfMemory: return u"メモリが不足しています。";
    case err::Subscript: return u"インデックスが有効範囲にありません。";
    case err::DivisionByZero: return u"0 で除算しました。";
    case err::TypeMismatch: return u"型が一致しません。";
    case err::FileNotFound: return u"ファイルが見つかりません。";
    case err::PastEndOfFile: return u"ファイルにこれ以上データがありません。";
    case err::PermissionDenied: return u"書き込みできません。";
    case err::PathNotFound: return u"パスが見つかりません。";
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
    case err::BadFileName: return "a bad file name";
    case err::FileNotFound: return "a file that is not there";
    case err::PastEndOfFile: return "a file that ends early";
    case err::PermissionDenied: return "a file that may not be written";
    case err::PathNotFound: return "a folder that is not there";
    case err::InvalidProperty: return "a value the screen refuses";
    case err::InvalidPicture: return "a picture that cannot be decoded";
    default: return "a run-time error";
  }
}

// For the author, below the fixed text: where the story stood (file and
// line), the line itself, and what went wrong; the same as one line on
// standard error. Empty when no scenario line was running.
std::u16string authorLines(Engine& e, const RuntimeError& error) {
  const int32 k = e.st.LineNo;
  if (e.st.ScenarioLoaded != 1 || k < 1 || k > kMaxLines) return {};
  const std::string place = e.ScenarioPlace(k);
  const std::string line = shortText(e.st.ScriptLines(k), 60);
  std::string what = plainWords(error.number());
  if (!error.detail().empty()) what += ": " + error.detail();
  e.LastErrorLine = place + ": run-time error " + std::to_string(error.number()) + ", " + what + " in \"" + line + "\"";
  std::fprintf(stderr, "%s\n", e.LastErrorLine.c_str());
  std::u16string text = fromUtf8(place) + u"\r\n" + fromUtf8(line);
  std::u16string meaningText = meaning(error.number());
  if (!meaningText.empty()) text += u"\r\n" + meaningText;
  if (!error.detail().empty()) text += u"\r\n" + fromUtf8(error.detail());
  return text;
}

std::u16string numberLine(int number) { return u"実行時エラー '" + fromUtf8(std::to_string(number)) + u"'"; }

const char16_t* kContact =
    u"エラー詳細と共にエラー番号を作者にお知らせ下さい\r\n連絡先は「初めにお読み下さい.html」を参照して下さい";
}  // namespace

void Engine::RuntimeErrorReport(const RuntimeError& e) {
  std::u16string text = numberLine(e.number()) + u"\r\n" + kContact;
  const std::u16string place = authorLines(*this, e);
  if (!place.empty()) text += u"\r\n\r\n" + place;
  else std::fprintf(stderr, "tovalune: %s\n", e.what());
  pf.dialogs.messageBox(text, u"エラー発生！", MsgIcon::Stop, MsgButtons::Ok);
  EndProgram(1);
}

void Engine::PlainErrorReport(const RuntimeError& e) {
  std::fprintf(stderr, "tovalune: %s\n", e.what());
  std::u16string text = numberLine(e.number()) + u"\r\n" + meaning(e.number());
  if (!e.detail().empty()) text += u"\r\n" + fromUtf8(e.detail());
  pf.dialogs.messageBox(text + u"\r\n" + kContact, u"エラー発生！", MsgIcon::Stop, MsgButtons::Ok);
  // An error nothing handled ends the program on the spot, without the
  // closing handlers: the state may be half made (a load that failed before
  // the read marks were read), and saving it would overwrite the player's
  // read marks with empty ones.
  AbortProgram(1);
}

std::string Engine::ScenarioPlace(int32 k) const {
  // The file as the author names it: relative to the current directory when
  // it lies below it, with "/" between folders.
  Text path = st.ScenarioPath;
  const Text here = currentDirectory() + u"\\";
  if (path.compare(0, here.size(), here) == 0) path = path.substr(here.size());
  for (auto& c : path)
    if (c == u'\\') c = u'/';
  return toUtf8(path) + ":" + std::to_string(HeaderLines + k);
}

void Engine::AuthorWarning(const std::string& message) {
  std::fprintf(stderr, "%s: warning: %s\n", ScenarioPlace(st.LineNo).c_str(), message.c_str());
}

void Engine::NoteMissingFile(const Text& enginePath) {
  if (!enginePath.empty() && !fileExists(enginePath)) AuthorWarning(missingFileDetail(enginePath));
}

}  // namespace tova
