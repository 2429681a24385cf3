#include "FuzzHarness.h"

#include <stdlib.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "core/DataFiles.h"
#include "core/TextCodec.h"
#include "platform/qt/ImageBuffers.h"

namespace tova::fuzz {

namespace fs = std::filesystem;

namespace {

// Decoded pictures and the program's stored pictures, kept by path / name:
// a fuzzer names the same few files again and again. A file written by the
// input itself (a name the cache has not seen) is decoded as usual.
class CachingGraphics : public Graphics {
 public:
  explicit CachingGraphics(Graphics& inner) : inner_(inner) {}
  std::unique_ptr<Surface> createSurface(const std::string& name) override { return inner_.createSurface(name); }
  PicturePtr loadPicture(const std::string& path) override {
    return kept(pictures_, path, [&] { return inner_.loadPicture(path); });
  }
  void savePicture(const PicturePtr& picture, const std::string& path) override {
    inner_.savePicture(picture, path);
  }
  std::string encodeBitmap(const PicturePtr& picture) override { return inner_.encodeBitmap(picture); }
  PicturePtr storedPicture(const std::string& name) override {
    return kept(stored_, name, [&] { return inner_.storedPicture(name); });
  }

 private:
  template <typename Make>
  static PicturePtr kept(std::map<std::string, PicturePtr>& cache, const std::string& key, Make make) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make()).first;
    return it->second;
  }
  Graphics& inner_;
  std::map<std::string, PicturePtr> pictures_, stored_;
};

struct Shared {
  fs::path root;
  std::vector<std::string> pictures, midi, waves;
  // The files of the scratch data folder and their first content.
  std::map<std::string, std::string> files;
  std::unique_ptr<fake::FakePlatform> fake;
  std::unique_ptr<CachingGraphics> graphics;
  std::unique_ptr<Platform> platform;
};

Shared& shared() {
  static Shared s;
  return s;
}

void removeScratch() {
  std::error_code ec;
  if (!shared().root.empty()) fs::remove_all(shared().root, ec);
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void copyDemo(Shared& s) {
  const fs::path demo = TOVA_DEMO_DATA;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(demo, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "tovalune.dat" || name == "Rech.dat") continue;
    fs::copy_file(entry.path(), s.root / "tova_data" / name, fs::copy_options::overwrite_existing, ec);
    s.files[name] = readWhole(entry.path());
    const std::string ext = entry.path().extension().string();
    if (ext == ".mid") s.midi.push_back(name);
    else if (ext == ".wav") s.waves.push_back(name);
    else if (ext == ".bmp" || ext == ".jpg" || name.rfind("bg_", 0) == 0) s.pictures.push_back(name);
  }
  std::sort(s.pictures.begin(), s.pictures.end());
  std::sort(s.midi.begin(), s.midi.end());
  std::sort(s.waves.begin(), s.waves.end());
  if (s.pictures.size() > 10) s.pictures.resize(10);
}

}  // namespace

const fs::path& dataFolder() { return shared().root; }

void restoreDataFolder() {
  const Shared& s = shared();
  const fs::path folder = s.root / "tova_data";
  std::error_code ec;
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "tovalune.dat" && !s.files.count(name)) left.push_back(entry.path());
  }
  for (const auto& path : left) fs::remove_all(path, ec);
  // Only the endings record is the story's to write; it is small.
  if (auto it = s.files.find("ch.dat"); it != s.files.end() && readWhole(folder / it->first) != it->second)
    writeDataFile(it->first, it->second);
}

std::u16string writeDataFile(const std::string& name, std::string_view bytes) {
  const fs::path path = shared().root / "tova_data" / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return currentDirectory() + u"\\tova_data\\" + fromUtf8(name);
}

const std::vector<std::string>& demoPictures() { return shared().pictures; }
const std::vector<std::string>& demoMidi() { return shared().midi; }
const std::vector<std::string>& demoWaves() { return shared().waves; }

fake::FakePlatform& fakePlatform() { return *shared().fake; }
Platform& platform() { return *shared().platform; }

void resetPlatform() {
  fake::FakePlatform& f = *shared().fake;
  f.clock.now = 1000000;
  f.clock.waits = 0;
  f.clock.onWait = nullptr;
  // A fixed date: what a story prints of it, and a bookmark's date, are the
  // same for an input whenever it runs.
  std::tm date{};
  date.tm_year = 2001 - 1900;
  date.tm_mon = 3;
  date.tm_mday = 1;
  date.tm_hour = 12;
  f.clock.date = date;
  f.keyboard.down.clear();
  f.dialogs.answers.clear();
  f.dialogs.shown.clear();
  f.dialogs.fileAnswers.clear();
  f.window = fake::FakeWindow{};
  f.midi.sent.clear();
  f.midi.replies.clear();
  f.midi.volume = -1;
  f.midi.musicExpected = false;
  f.waves.calls.clear();
}

std::unique_ptr<Engine> makeEngine() {
  // An engine holds a dozen screen-sized images, made again at every renewal:
  // reused buffers spare the page faults of fresh ones, the larger part of
  // an input's cost under the sanitizer.
  qtp::keepFreeImageBuffers(48);
  resetPlatform();
  return std::make_unique<Engine>(platform());
}

}  // namespace tova::fuzz

// Once per process, before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace tova::fuzz;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  static int qtArgc = 1;
  static char name[] = "tova_fuzz";
  static char* qtArgv[] = {name, nullptr};
  static QGuiApplication app(qtArgc, qtArgv);

  // The harness works in its own folder: paths among the arguments (inputs,
  // corpus folders, -artifact_prefix=...) are made absolute first.
  static std::vector<std::string> absolute;
  absolute.reserve(static_cast<std::size_t>(*argc));
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    std::string flag;
    if (arg.rfind('-', 0) == 0) {
      const std::size_t eq = arg.find('=');
      if (eq == std::string::npos) continue;
      flag = arg.substr(0, eq + 1);
      arg = arg.substr(eq + 1);
      if (flag != "-artifact_prefix=" && flag != "-exact_artifact_path=" && flag != "-dict=") continue;
    }
    if (arg.empty() || arg[0] == '/') continue;
    absolute.push_back(flag + fs::absolute(arg).string());
    (*argv)[i] = absolute.back().data();
  }

  Shared& s = shared();
  // In memory where the machine has it: the reader flushes every file it
  // saves to the disk, which costs far more than the saving itself.
  std::error_code ec;
  const fs::path scratch = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
  std::string tmpl = (scratch / "tova-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("tova fuzz: mkdtemp");
    std::exit(1);
  }
  s.root = tmpl;
  fs::create_directories(s.root / "tova_data");
  std::atexit(removeScratch);
  copyDemo(s);
  fs::current_path(s.root);

  s.fake = std::make_unique<tova::fake::FakePlatform>();
  s.graphics = std::make_unique<CachingGraphics>(s.fake->graphics);
  s.platform = std::make_unique<tova::Platform>(tova::Platform{s.fake->clock, s.fake->keyboard, s.fake->dialogs,
                                                               s.fake->window, s.fake->fonts, *s.graphics,
                                                               s.fake->midi, s.fake->waves, s.fake->pads});
  return 0;
}
