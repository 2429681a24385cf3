#include "core/DataFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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
// Edit distance (insert, delete, replace one character) of two folded names.
std::size_t editDistance(const std::u16string& a, const std::u16string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}
}  // namespace

std::string similarFileName(std::u16string_view enginePath) {
  std::u16string p(enginePath);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  const std::size_t cut = p.rfind(u'/');
  const std::u16string name = fold(cut == std::u16string::npos ? p : p.substr(cut + 1));
  const std::string folder = cut == std::u16string::npos ? std::string(".") : resolvePath(p.substr(0, cut + 1));
  if (name.empty()) return {};
  // A slip of a letter or two in a short name, a few more in a long one.
  const std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
  std::string best;
  std::size_t bestDistance = limit + 1;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::size_t d = editDistance(name, fold(fromUtf8(e->d_name)));
    if (d < bestDistance || (d == bestDistance && e->d_name < best)) {
      bestDistance = d;
      best = e->d_name;
    }
  }
  ::closedir(dir);
  return best;
}

std::string missingFileDetail(std::u16string_view enginePath) {
  std::u16string p(enginePath);
  const std::size_t cut = p.find_last_of(u"\\/");
  const std::string name = "\"" + toUtf8(cut == std::u16string::npos ? p : p.substr(cut + 1)) + "\"";
  // A name that is there but is no file to read (a FIFO, a folder, a device)
  // is said as such: "did you mean" the same name would puzzle an author.
  struct stat sb {};
  if (::stat(resolvePath(p).c_str(), &sb) == 0 && !S_ISREG(sb.st_mode))
    return name + " is not a regular file (" +
           (S_ISFIFO(sb.st_mode) ? "a FIFO" : S_ISDIR(sb.st_mode) ? "a folder" : "a device or socket") + ")";
  std::string text = name + " is not in the data folder";
  const std::string near = similarFileName(p);
  if (!near.empty()) text += " (did you mean \"" + near + "\"?)";
  return text;
}

std::u16string missingFileWords(std::u16string_view enginePath) {
  std::u16string p(enginePath);
  const std::size_t cut = p.find_last_of(u"\\/");
  const std::u16string name = u"「" + (cut == std::u16string::npos ? p : p.substr(cut + 1)) + u"」";
  struct stat sb {};
  if (::stat(resolvePath(p).c_str(), &sb) == 0 && !S_ISREG(sb.st_mode))
    return name + u"は通常のファイルではありません（" +
           (S_ISFIFO(sb.st_mode) ? u"FIFO" : S_ISDIR(sb.st_mode) ? u"フォルダ" : u"デバイスかソケット") + u"）";
  std::u16string text = name + u"がデータフォルダにありません";
  const std::string near = similarFileName(p);
  if (!near.empty()) text += u"（「" + fromUtf8(near) + u"」のことですか？）";
  return text;
}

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
