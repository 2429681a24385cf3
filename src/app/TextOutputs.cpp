#include "app/TextOutputs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <cerrno>
#include <cstring>

namespace tova::app {

FileTextOut::FileTextOut(const std::string& path) {
  if (path == "-") {
    file_ = stdout;
  } else {
    file_ = std::fopen(path.c_str(), "a");
    owned_ = file_ != nullptr;
  }
}

FileTextOut::~FileTextOut() {
  if (owned_) std::fclose(file_);
}

void FileTextOut::line(const std::u16string& text) {
  if (!file_) return;
  const QByteArray utf8 = QString::fromStdU16String(text).toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), file_);
  std::fputc('\n', file_);
  // A tool reading the other end sees each line as soon as it is shown.
  std::fflush(file_);
}

void ClipboardTextOut::sentence(const std::u16string& text) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdU16String(text));
}

std::unique_ptr<TextOut> makeTextOut(const std::string& value, std::string& error) {
  if (value.empty()) return nullptr;
  if (value == "clipboard") return std::make_unique<ClipboardTextOut>();
  auto file = std::make_unique<FileTextOut>(value);
  if (!file->ok()) {
    error = "cannot write the text to " + value + ": " + std::strerror(errno);
    return nullptr;
  }
  return file;
}

}  // namespace tova::app
