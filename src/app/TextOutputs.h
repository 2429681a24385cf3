#pragma once
// The text hook's two destinations: a file (or the standard output), one row
// of text a line in UTF-8, written out at once; or the clipboard, one
// sentence at a time, as clipboard-watching dictionary tools expect.
#include <cstdio>
#include <memory>
#include <string>

#include "core/TextOut.h"

namespace tova::app {

class FileTextOut : public TextOut {
 public:
  // "-" is the standard output. Check ok() after making it.
  explicit FileTextOut(const std::string& path);
  ~FileTextOut() override;
  bool ok() const { return file_ != nullptr; }
  void line(const std::u16string& text) override;
  void sentence(const std::u16string&) override {}

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  bool failed_ = false;  // a write failed and was said
};

class ClipboardTextOut : public TextOut {
 public:
  void line(const std::u16string&) override {}
  void sentence(const std::u16string& text) override;
};

// The destination the --text-out value names; nothing for an empty value,
// and nothing with `error` set for a file that cannot be written.
std::unique_ptr<TextOut> makeTextOut(const std::string& value, std::string& error);

}  // namespace tova::app
