#pragma once
// A reader on a small story of numbered pages with a background picture, and
// the helpers the bookmark tests share: reading to a page, the slot files, the
// bookmark screen's rows.
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova::test {

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Ten pages: page p's first text line is "第p頁の始まりの文。" (p in full-width
// digits), the pages are numbered by their page ends.
inline std::vector<std::string> pagedStory(const std::vector<std::string>& before = {}) {
  std::vector<std::string> body{":dn", ":p1,0"};
  body.insert(body.end(), before.begin(), before.end());
  static const char* digits[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０"};
  for (const char* d : digits) {
    body.push_back(std::string("第") + d + "頁の始まりの文。");
    body.push_back("続きの行@");
  }
  body.push_back(":e");
  return body;
}

class BookmarkFixture {
 public:
  explicit BookmarkFixture(const std::vector<std::string>& body = pagedStory()) {
    QImage bg(700, 480, QImage::Format_RGB32);
    bg.fill(QColor(30, 60, 200));
    folder.writePicture("bg.bmp", bg, "BMP");
    QImage screen(700, 480, QImage::Format_RGB32);
    screen.fill(QColor(10, 10, 10));
    folder.writePicture("siori.dat", screen, "BMP");
    folder.writePicture("siori2.dat", screen, "JPEG");
    folder.writeScenario(scenario(body, {"bg.bmp"}, {"music.mid"}, {"wave.wav"}));
    startReader();
  }
  void startReader() {
    reader.reset();
    reader = std::make_unique<Reader>(folder);
    reader->start();
  }
  EngineState& st() { return reader->st(); }
  Engine& eng() { return *reader->engine; }
  std::filesystem::path slot(int n, const char* ext) {
    return folder.data() / ("save" + std::to_string(n) + ext);
  }
  // Reads on (clicks and sentence stops) until the reader stands on page p.
  void readToPage(int p) {
    for (int i = 0; i < 100 && st().PageNo < p; ++i) reader->click();
  }
  // The bookmark screen's rows, in points.
  void clickRow(int row, int button = 1) {
    reader->pf.clock.now += 100;
    reader->run([&] { eng().Picture5_MouseDown(button, 0, 100, 69.0f * static_cast<float>(row - 1) + 30); });
  }
  void pressDigit(int d, bool keypad = false) {
    reader->pf.clock.now += 100;
    const int key = (keypad ? vk::Numpad0 : vk::Digit0) + d;
    reader->pf.keyboard.down.insert(key);
    reader->run([&] { eng().Picture5_KeyDown(key, 0); });
    reader->pf.keyboard.down.erase(key);
  }
  void menu(const char* name) {
    reader->pf.clock.now += 100;
    reader->run([&] { eng().menus[name].onClick(); });
  }
  // Saves the current page into slot n through the save screen and its question.
  void saveTo(int n) {
    menu("save");
    reader->pf.dialogs.answers.push_back(MsgResult::Yes);
    if (n > 5) {
      reader->run([&] { eng().Picture5_MouseDown(1, 0, 500, 150); });
    }
    clickRow(n > 5 ? n - 5 : n);
  }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

}  // namespace tova::test
