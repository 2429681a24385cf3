#include "support/Harness.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "core/TextCodec.h"

namespace tova::test {

namespace fs = std::filesystem;

DataFolder::DataFolder() {
  std::string tmpl = (fs::temp_directory_path() / "tova-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  fs::create_directories(data());
}

DataFolder::~DataFolder() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void DataFolder::writeScenario(const std::vector<std::string>& lines, const std::string& name) {
  std::u16string text;
  for (const auto& l : lines) text += fromUtf8(l) + u"\r\n";
  writeBytes(name, encodeCp932(text));
}

void DataFolder::writeBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(data() / name, std::ios::binary);
  out << bytes;
}

void DataFolder::writePicture(const std::string& name, const QImage& image, const char* format) {
  if (!image.save(QString::fromStdString((data() / name).string()), format))
    throw std::runtime_error("cannot write picture " + name);
}

std::string readRaw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::vector<std::string> pages(int count) {
  std::vector<std::string> body = {":dn"};
  for (int p = 1; p <= count; ++p) {
    body.push_back(std::to_string(p) + "一。");
    body.push_back(std::to_string(p) + "二@");
  }
  body.push_back(":e");
  return body;
}

std::vector<std::string> scenario(const std::vector<std::string>& body, const std::vector<std::string>& pictures,
                                  const std::vector<std::string>& midi, const std::vector<std::string>& waves) {
  std::vector<std::string> lines{"sn", "test", "test"};
  auto list = [&](const std::vector<std::string>& names) {
    lines.push_back(std::to_string(names.size()));
    lines.insert(lines.end(), names.begin(), names.end());
  };
  list(midi);
  list(waves);
  list(pictures);
  lines.push_back("1");
  for (int i = 0; i < 4; ++i) lines.push_back("-");
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

Reader::Reader(DataFolder& folder) : oldDir_(fs::current_path()) {
  fs::current_path(folder.root());
  engine = std::make_unique<Engine>(pf.platform);
  engine->onLetter = [this](const std::u16string& letter, int) { drawn_ += letter; };
}

void Reader::click(float x, float y, int button) {
  pf.clock.now += 100;
  run([=, this] { engine->Picture1_MouseDown(button, 0, x, y); });
}

void Reader::key(int virtualKey) {
  pf.clock.now += 100;
  pf.keyboard.down.insert(virtualKey);
  run([=, this] { engine->Picture1_KeyDown(virtualKey, 0); });
  pf.keyboard.down.erase(virtualKey);
}

std::u16string Reader::drawn() {
  std::u16string d;
  d.swap(drawn_);
  return d;
}

Reader::~Reader() {
  engine.reset();
  std::error_code ec;
  fs::current_path(oldDir_, ec);
}

void Reader::run(std::function<void()> handler) { engine->dispatch(EventKind::Input, std::move(handler)); }

void Reader::start() {
  run([this] { engine->Form_Load(); });
  engine->dispatch(EventKind::Timer, [this] { engine->Timer2_Timer(); });
}

std::u16string errorBoxFor(const std::u16string& line, const std::vector<std::string>& scenarioLines) {
  DataFolder folder;
  folder.writeScenario(scenarioLines);
  Reader r(folder);
  r.start();
  std::u16string text = line;
  int16 tuzu = 0, goch = 0;
  r.run([&] { r.engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
  if (!r.engine->ended() || r.pf.dialogs.shown.empty()) return {};
  return r.pf.dialogs.shown.front().text;
}

}  // namespace tova::test
