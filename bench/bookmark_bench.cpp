// Bookmarks on the machine's disk (/var/tmp, not a memory file system):
// saving one (page image and state, both flushed and renamed into place),
// loading one up to the first sentence of its page (no music), and opening
// the bookmark screen over ten filled slots.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/TextCodec.h"
#include "persist/Bookmarks.h"
#include "platform/fake/FakePlatform.h"

namespace fs = std::filesystem;

namespace {

// A reader on a 60-page story in a data folder under /var/tmp, standing on
// page 40 with 200 script variables set and a few branches taken.
class BenchReader {
 public:
  BenchReader() {
    std::string tmpl = "/var/tmp/tova-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    oldDir_ = fs::current_path();
    fs::create_directories(root_ / "tova_data");
    QImage bg(700, 480, QImage::Format_RGB32);
    bg.fill(QColor(40, 80, 160));
    bg.save(QString::fromStdString((root_ / "tova_data" / "bg.bmp").string()), "BMP");
    bg.save(QString::fromStdString((root_ / "tova_data" / "siori.dat").string()), "BMP");
    std::u16string text = u"sn\r\nbench\r\nbench\r\n0\r\n0\r\n1\r\nbg.bmp\r\n1\r\n-\r\n-\r\n-\r\n-\r\n:dn\r\n:p1,0\r\n";
    for (int v = 21; v <= 220; ++v) text += u":an" + tova::fromUtf8(std::to_string(v)) + u"\r\n";
    for (int p = 1; p <= 60; ++p) {
      text += u":ag21,1\r\n";
      text += u"夜の町は、昼間とはちがう顔をしていた。閉じた魚屋の軒先で猫が眠る。\r\n";
      text += u"石だたみは夜露にぬれて、街灯の明かりをにじませていた。@\r\n";
    }
    text += u":e\r\n";
    std::ofstream(root_ / "tova_data" / "tovalune.dat", std::ios::binary) << tova::encodeCp932(text);
    fs::current_path(root_);
    engine = std::make_unique<tova::Engine>(pf.platform);
    engine->dispatch(tova::EventKind::Input, [this] { engine->Form_Load(); });
    engine->dispatch(tova::EventKind::Timer, [this] { engine->Timer2_Timer(); });
    while (engine->st.PageNo < 40) {
      pf.clock.now += 1000;
      engine->dispatch(tova::EventKind::Input, [this] { engine->Picture1_MouseDown(1, 0, 100, 100); });
    }
  }
  ~BenchReader() {
    engine.reset();
    fs::current_path(oldDir_);
    fs::remove_all(root_);
  }
  std::u16string slot(int n, const char16_t* ext) {
    return engine->st.ScenarioDir + u"save" + tova::fromUtf8(std::to_string(n)) + ext;
  }
  void save(int n) {
    pf.graphics.savePicture(engine->imag(11).picture(), tova::resolvePath(slot(n, u".bmp")));
    engine->Save_data(slot(n, u".dat"));
  }

  tova::fake::FakePlatform pf;
  std::unique_ptr<tova::Engine> engine;

 private:
  fs::path root_, oldDir_;
};

}  // namespace

static void BM_BookmarkSave(benchmark::State& state) {
  BenchReader r;
  for (auto _ : state) r.save(1);
  state.counters["dat_bytes"] = static_cast<double>(fs::file_size(tova::resolvePath(r.slot(1, u".dat"))));
}
BENCHMARK(BM_BookmarkSave)->Unit(benchmark::kMillisecond);

static void BM_BookmarkLoadToFirstSentence(benchmark::State& state) {
  BenchReader r;
  r.save(1);
  for (auto _ : state) {
    r.pf.clock.now += 1000;
    auto prepared = r.engine->prepareBookmark(r.slot(1, u".dat"), 1);
    if (!prepared) {
      state.SkipWithError("the bookmark did not load");
      return;
    }
    r.engine->applyBookmark(*prepared);
  }
}
BENCHMARK(BM_BookmarkLoadToFirstSentence)->Unit(benchmark::kMillisecond);

static void BM_BookmarkScreenOpen(benchmark::State& state) {
  BenchReader r;
  for (int n = 1; n <= 10; ++n) r.save(n);
  for (auto _ : state) {
    r.engine->st.SlotBase = 0;
    r.engine->Savefile_open();
  }
}
BENCHMARK(BM_BookmarkScreenOpen)->Unit(benchmark::kMillisecond);
