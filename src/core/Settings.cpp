#include "core/Settings.h"

#include "core/DataFiles.h"
#include "core/Errors.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace tova {

std::string Settings::defaultPath() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    return {};
  }
  return base + "/tovalune/settings.conf";
}

void Settings::load() {
  if (path_.empty()) return;
  // A run killed while saving leaves its temporary file beside the settings.
  const std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos) removeStaleTemporaryFiles(path_.substr(0, slash));
  std::string text;
  try {
    text = readRegularFile(path_, FileKind::Record);
  } catch (const RuntimeError&) {
    return;  // no settings yet, or none readable: the defaults hold
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values_[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

static bool makeFolders(const std::string& file) {
  for (std::size_t i = 1; (i = file.find('/', i)) != std::string::npos; ++i) {
    std::string dir = file.substr(0, i);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool Settings::save() const {
  if (path_.empty()) return true;
  if (!makeFolders(path_)) return false;
  std::ostringstream out;
  for (const auto& [k, v] : values_) out << k << '=' << v << '\n';
  try {
    writeFileAtomicallyTo(path_, out.str());
  } catch (const RuntimeError&) {
    return false;
  }
  return true;
}

std::optional<std::string> Settings::get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Settings::set(std::string_view key, std::string value) { values_[std::string(key)] = std::move(value); }

int Settings::getInt(std::string_view key, int fallback, int lo, int hi) const {
  auto v = get(key);
  if (!v) return fallback;
  int n = 0;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  if (ec != std::errc() || p != v->data() + v->size() || n < lo || n > hi) return fallback;
  return n;
}

}  // namespace tova
