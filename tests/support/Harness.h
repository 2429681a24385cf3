#pragma once
// Engine tests: a temporary data folder with a scenario written as the
// reader's files are (code page 932, CR LF), and the real engine on the fake
// platform started in it.
#include <QImage>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"

namespace tova::test {

class DataFolder {
 public:
  DataFolder();
  ~DataFolder();
  const std::filesystem::path& root() const { return root_; }  // holds tova_data/
  std::filesystem::path data() const { return root_ / "tova_data"; }
  // Lines in UTF-8; written in code page 932 joined by CR LF.
  void writeScenario(const std::vector<std::string>& lines, const std::string& name = "tovalune.dat");
  void writeBytes(const std::string& name, const std::string& bytes);
  void writePicture(const std::string& name, const QImage& image, const char* format);

 private:
  std::filesystem::path root_;
};

// A file's bytes as they are on disk; the names in a folder.
std::string readRaw(const std::filesystem::path& p);
std::set<std::string> namesIn(const std::filesystem::path& dir);

// A scenario with the given picture names and body lines (UTF-8).
std::vector<std::string> scenario(const std::vector<std::string>& body,
                                  const std::vector<std::string>& pictures = {},
                                  const std::vector<std::string>& midi = {},
                                  const std::vector<std::string>& waves = {});

// A story body of `count` pages of two lines each, after ":dn"; page n reads
// "n一。" then "n二@"; ":e" ends it.
std::vector<std::string> pages(int count);

// Runs one scenario line in a fresh reader of a data folder with the given
// scenario and returns the text of the error box it ends in; empty when the
// line does not end the program.
std::u16string errorBoxFor(const std::u16string& line, const std::vector<std::string>& scenarioLines);

// The engine on the fake platform, started in a data folder as the program
// is: the window start, then the start timer.
class Reader {
 public:
  explicit Reader(DataFolder& folder);
  ~Reader();
  fake::FakePlatform pf;
  std::unique_ptr<Engine> engine;
  EngineState& st() { return engine->st; }
  // Runs a handler through the dispatch, as the window does.
  void run(std::function<void()> handler);
  void start();  // window load, then the scenario start
  // A left click on the screen / a key, a moment after the last step (past
  // the step's pacing gate).
  void click(float x = 100, float y = 100, int button = 1);
  void key(int virtualKey);
  // Everything drawn since the last call, as text; a row end is "\n".
  std::u16string drawn();

 private:
  std::filesystem::path oldDir_;
  std::u16string drawn_;
};

}  // namespace tova::test
