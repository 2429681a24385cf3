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

// The explorer where branches join again. A story of `lines` body lines with
// a choice of two every `every` lines; the second choice skips one line and
// the two ways meet on the next page. As the reader records at most 100
// branches in one reading, a story with more choices than that ends in that
// error on every path (which the explorer reports at the 101st choice).
namespace {
std::string rejoiningStory(long lines, long every) {
  std::u16string text = u"sn\r\nbench\r\nbench\r\n0\r\n0\r\n0\r\n1\r\n-\r\n-\r\n-\r\n-\r\n:dn\r\n";
  for (int k = 2; k <= 10; ++k) text += u":　\r\n";
  text += u":gc492\r\n";
  for (long k = 12; k < lines;) {
    if ((k - 12) % every == 0 && k + 3 < lines) {
      text += u":hf2,右へ,1,左へ,2\r\n右の道を行く。\r\n道が合わさる。@\r\n";
      k += 3;
    } else {
      text += u"夜の町は、昼間とはちがう顔をしていた。\r\n";
      ++k;
    }
  }
  text += u":e\r\n";
  return tova::encodeCp932(text);
}

void exploreRejoining(benchmark::State& state, long lines, long every) {
  const fs::path root = tempDir();
  fs::create_directories(root / "tova_data");
  std::ofstream(root / "tova_data" / "tovalune.dat", std::ios::binary) << rejoiningStory(lines, every);
  tova::fake::FakePlatform pf;
  tova::tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  long paths = 0, ends = 0, problems = 0;
  for (auto _ : state) {
    const auto report = tova::tools::explore((root / "tova_data").string(), services, {});
    paths = report.paths;
    ends = static_cast<long>(report.ends.size());
    problems = report.problems();
    benchmark::DoNotOptimize(paths);
  }
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["ends"] = static_cast<double>(ends);
  state.counters["problems"] = static_cast<double>(problems);
  fs::remove_all(root);
}
}  // namespace

// Thirty choices in a row that join again: goal under 1 s.
static void BM_ExploreRejoining30(benchmark::State& state) { exploreRejoining(state, 12 + 30 * 3 + 2, 3); }
BENCHMARK(BM_ExploreRejoining30)->Unit(benchmark::kMillisecond)->Iterations(1);

// 25,000 lines with a choice every 20 lines (1,249 choices; every path ends in
// the reader's 100-branch limit): goal under 10 s.
static void BM_Explore25000ChoiceEvery20(benchmark::State& state) { exploreRejoining(state, 25000, 20); }
BENCHMARK(BM_Explore25000ChoiceEvery20)->Unit(benchmark::kMillisecond)->Iterations(1);

// 25,000 lines with 99 choices spread over them, so that every path reads
// the whole story to its end.
static void BM_Explore25000Within100(benchmark::State& state) { exploreRejoining(state, 25000, 250); }
BENCHMARK(BM_Explore25000Within100)->Unit(benchmark::kMillisecond)->Iterations(1);
