// The author's tools: the checker on a full-size scenario (25,000 body lines
// with text, pictures, music, jumps, flags and choices), and the explorer
// walking every path of the demo story.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "core/TextCodec.h"
#include "platform/fake/FakePlatform.h"
#include "tools/Explorer.h"
#include "tools/ScenarioCheck.h"

namespace fs = std::filesystem;

namespace {
fs::path tempDir() {
  std::string tmpl = (fs::temp_directory_path() / "tova-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

std::string bigScenario() {
  std::u16string text = u"sn\r\nbench\r\nbench\r\n1\r\ntitle.mid\r\n1\r\nchime.wav\r\n2\r\nbg1.bmp\r\nbg2.bmp\r\n1\r\n-\r\n-\r\n-\r\n-\r\n";
  auto num = [](long n) { return tova::fromUtf8(std::to_string(n)); };
  text += u":dn\r\n";
  for (int k = 2; k <= 9; ++k) text += u":　\r\n";
  text += u":　\r\n:gc492\r\n";
  for (long k = 12; k < 25000; ++k) {
    if (k % 1000 == 0) text += u":k第" + num(k / 1000) + u"章\r\n";
    else if (k % 40 == 0) text += u":gc" + num(k / 40) + u"\r\n";
    else if (k % 40 == 13) text += u":hf2,右へ,1,左へ,0." + num(1000 + k / 40 + 1).substr(1) + u"\r\n";
    else if (k % 40 == 21) text += u":p" + num(k % 2 + 1) + u",4\r\n";
    else if (k % 40 == 22) text += u":pc3,bg2.bmp\r\n";
    else if (k % 40 == 23) text += u":m1,0\r\n";
    else if (k % 40 == 24) text += u":an" + num(k % 700 + 20) + u"\r\n";
    else if (k % 40 == 25) text += u":ag" + num(k % 700 + 20) + u",2\r\n";
    else if (k % 7 == 0) text += u":t30\r\n";
    else text += u"夜の町は、昼間とはちがう顔をしていた。閉じた魚屋の軒先で猫が眠る。\r\n";
  }
  text += u":e\r\n";
  return tova::encodeCp932(text);
}
}  // namespace

static void BM_Check25000(benchmark::State& state) {
  const fs::path dir = tempDir();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (const char* name : {"bg1.bmp", "bg2.bmp"}) picture.save(QString::fromStdString((dir / name).string()), "BMP");
  for (const char* name : {"title.mid", "chime.wav"}) std::ofstream(dir / name) << "x";
  const std::string bytes = bigScenario();
  long findings = 0;
  for (auto _ : state) {
    const auto report = tova::tools::checkScenario(bytes, dir.string(), "tovalune.dat");
    findings = static_cast<long>(report.findings.size());
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  fs::remove_all(dir);
}
BENCHMARK(BM_Check25000)->Unit(benchmark::kMillisecond);

// The demo's data folder comes from the build (ninja demo_data); the
// benchmark is skipped without it.
static void BM_ExploreDemo(benchmark::State& state) {
  const char* demo = std::getenv("TOVA_DEMO_DATA");
  const fs::path data = demo ? fs::path(demo) : fs::path("demo/tova_data");
  if (!fs::exists(data / "tovalune.dat")) {
    state.SkipWithError("no demo data folder: build demo_data and run in the build folder, or set TOVA_DEMO_DATA");
    return;
  }
  tova::fake::FakePlatform pf;
  tova::tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  long paths = 0;
  for (auto _ : state) {
    const auto report = tova::tools::explore(data.string(), services, {});
    paths = report.paths;
    benchmark::DoNotOptimize(paths);
  }
  state.counters["paths"] = static_cast<double>(paths);
}
BENCHMARK(BM_ExploreDemo)->Unit(benchmark::kMillisecond)->Iterations(3);
