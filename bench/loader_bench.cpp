// Loading a full-size scenario: 25,000 body lines of Japanese text with
// commands, chapter and numbered labels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.h"
#include "core/TextCodec.h"
#include "platform/fake/FakePlatform.h"

namespace fs = std::filesystem;

static void BM_MainLoad25000(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "tova-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("mkdtemp");
    return;
  }
  fs::path dir = tmpl;
  std::u16string text = u"sn\r\nbench\r\nbench\r\n0\r\n0\r\n0\r\n1\r\n-\r\n-\r\n-\r\n-\r\n";
  for (int k = 1; k <= 25000; ++k) {
    if (k % 1000 == 1) text += u":k第" + tova::fromUtf8(std::to_string(k / 1000)) + u"章\r\n";
    else if (k % 40 == 0) text += u":gc" + tova::fromUtf8(std::to_string(k / 40)) + u"\r\n";
    else if (k % 7 == 0) text += u":t30\r\n";
    else text += u"夜の町は、昼間とはちがう顔をしていた。閉じた魚屋の軒先で猫が眠る。\r\n";
  }
  std::string bytes = tova::encodeCp932(text);
  {
    std::ofstream out(dir / "tovalune.dat", std::ios::binary);
    out << bytes;
  }
  tova::fake::FakePlatform pf;
  tova::Engine engine(pf.platform);
  engine.st.DefaultFontName = u"ＭＳ 明朝";
  std::u16string path = tova::fromUtf8((dir / "tovalune.dat").string());
  for (auto _ : state) {
    state.PauseTiming();
    engine.st.LabelLine.fill(0);
    state.ResumeTiming();
    tova::Bounded<tova::int32, 30> kstart;
    tova::Bounded<std::u16string, 30> kname;
    tova::int32 chapters = 0;
    std::u16string ps = path;
    engine.MainLoad(ps, kstart, kname, chapters);
    benchmark::DoNotOptimize(chapters);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  fs::remove_all(dir);
}
BENCHMARK(BM_MainLoad25000)->Unit(benchmark::kMillisecond);
