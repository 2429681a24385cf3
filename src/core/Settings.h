#pragma once
// The player's own preferences (volumes, auto mode, zoom ...), kept between
// runs in one small file of "key=value" lines in the user's configuration
// folder. Nothing of the story lives here: the story's own files stay in its
// data folder. An empty path keeps the settings in memory only (tests).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tova {

class Settings {
 public:
  Settings() = default;
  explicit Settings(std::string path) : path_(std::move(path)) {}

  // $XDG_CONFIG_HOME/tovalune/settings.conf, or ~/.config/tovalune/settings.conf.
  static std::string defaultPath();

  const std::string& path() const { return path_; }
  // Reads the file; a missing or unreadable file leaves the defaults.
  void load();
  // Writes the file (folder made when missing); false when it cannot be written.
  bool save() const;

  std::optional<std::string> get(std::string_view key) const;
  void set(std::string_view key, std::string value);
  // A stored whole number within [lo, hi], else `fallback`.
  int getInt(std::string_view key, int fallback, int lo, int hi) const;
  void setInt(std::string_view key, int value) { set(key, std::to_string(value)); }
  bool getBool(std::string_view key, bool fallback) const { return getInt(key, fallback ? 1 : 0, 0, 1) != 0; }
  void setBool(std::string_view key, bool value) { setInt(key, value ? 1 : 0); }

 private:
  std::string path_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tova
