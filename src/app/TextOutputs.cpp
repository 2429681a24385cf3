#include "app/TextOutputs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tova::app {

FileTextOut::FileTextOut(const std::string& path) : path_(path) {
  if (path == "-") {
    file_ = stdout;
    return;
  }
  // Opened without waiting: a FIFO nobody reads yet would otherwise hold the
  // reader in open() before its window ever shows (ENXIO: refused with a
  // message instead). A FIFO stays non-blocking, so a tool that stops reading
  // costs lines, never the reader's pace; a file or device blocks as usual.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return;
  struct stat sb;
  if (::fstat(fd, &sb) == 0 && !S_ISFIFO(sb.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "a");
  if (!file_) ::close(fd);
  owned_ = file_ != nullptr;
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
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    // A full disk, a device that takes nothing, a reader that went away:
    // said once, and the story reads on.
    if (!failed_) std::fprintf(stderr, "tovalune: the text could not be written to %s: %s\n", path_.c_str(), std::strerror(errno));
    failed_ = true;
    std::clearerr(file_);
  }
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
