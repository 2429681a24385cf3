// The run-time error reports: a fixed box that asks the player to tell the
// author the error number, then the end of the program.
#include <cstdio>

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

std::u16string numberLine(int number) { return u"実行時エラー '" + fromUtf8(std::to_string(number)) + u"'"; }

const char16_t* kContact =
    u"エラー詳細と共にエラー番号を作者にお知らせ下さい\r\n連絡先は「初めにお読み下さい.html」を参照して下さい";
}  // namespace

void Engine::RuntimeErrorReport(const RuntimeError& e) {
  std::fprintf(stderr, "tovalune: %s\n", e.what());
  pf.dialogs.messageBox(numberLine(e.number()) + u"\r\n" + kContact, u"エラー発生！", MsgIcon::Stop,
                        MsgButtons::Ok);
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

}  // namespace tova
