#include "core/DataFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/TextCodec.h"

namespace tova {

namespace fs = std::filesystem;

namespace {
// Case folding for file names: ASCII letters and the full-width Latin letters
// that Windows also treats as one name in either case.
std::u16string fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    else if (c >= u'Ａ' && c <= u'Ｚ') c = static_cast<char16_t>(c - u'Ａ' + u'ａ');
  }
  return out;
}

bool exists(const std::string& p) {
  struct stat sb;
  return ::lstat(p.c_str(), &sb) == 0;
}

std::string findInFolder(const std::string& folder, std::u16string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::u16string want = fold(name);
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (fold(fromUtf8(e->d_name)) == want) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}
}  // namespace

std::string resolvePath(std::u16string_view enginePath) {
  std::u16string p(enginePath);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  std::string direct = toUtf8(p);
  if (direct.empty() || exists(direct)) return direct;

  // Walk the components, matching each one that is not there as written.
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == u'/') {
      parts.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string path = p[0] == u'/' ? "/" : "";
  bool matching = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    if (part.empty()) continue;
    std::string asWritten = toUtf8(part);
    std::string next = path.empty() || path.back() == '/' ? path + asWritten : path + "/" + asWritten;
    if (matching && !exists(next) && part != u"." && part != u"..") {
      std::string match = findInFolder(path, part);
      if (!match.empty()) {
        next = path.empty() || path.back() == '/' ? path + match : path + "/" + match;
      } else {
        matching = false;
      }
    }
    path = next;
  }
  if (!p.empty() && p.back() == u'/' && (path.empty() || path.back() != '/')) path += '/';
  return path;
}

std::u16string currentDirectory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return fromUtf8(p.string());
}

}  // namespace tova
