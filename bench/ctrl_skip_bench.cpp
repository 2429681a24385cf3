// The fast skip while Ctrl is held, over a story of plain text pages that
// were all read before: how many read pages go by per second. The story's
// last line is unread, so every run ends exactly there. The engine runs on
// the fake platform with real surfaces: the drawing of every page is
// measured, the display of one frame in 16 ms is not.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Engine.h"
#include "core/TextCodec.h"
#include "platform/fake/FakePlatform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 2000;

fs::path writeStory() {
  std::string tmpl = (fs::temp_directory_path() / "tova-skip-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return {};
  const fs::path root = tmpl;
  fs::create_directories(root / "tova_data");
  std::u16string text = u"sn\r\nbench\r\nbench\r\n0\r\n0\r\n0\r\n1\r\n-\r\n-\r\n-\r\n-\r\n:dn\r\n";
  for (int p = 0; p < kPages; ++p) {
    // A long story cuts its page history now and then (at most 800 pages
    // lie between two cuts).
    text += p % 500 == 499 ? u":dp\r\n" : u"夜の町は、昼間とはちがう顔をしていた。\r\n";
    text += u"閉じた魚屋の軒先で、猫が一匹、まるくなって眠っている。\r\n";
    text += u"石だたみは夜露にぬれて、街灯の明かりをにじませていた。\r\n";
    text += u"坂の上から、灯台の光がまたひとつ、わたしの上を通りすぎる。\r\n";
    text += u"だれもいない夜の中で、わたしの足音だけがよく響いた。@\r\n";
  }
  text += u"ここはまだ読んでいない。\r\n:e\r\n";
  std::ofstream(root / "tova_data" / "tovalune.dat", std::ios::binary) << tova::encodeCp932(text);
  return root;
}

void BM_CtrlSkip(benchmark::State& state) {
  const fs::path root = writeStory();
  if (root.empty()) {
    state.SkipWithError("mkdtemp");
    return;
  }
  const fs::path oldDir = fs::current_path();
  fs::current_path(root);
  long pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tova::fake::FakePlatform pf;
    tova::Engine engine(pf.platform);
    engine.dispatch(tova::EventKind::Input, [&] { engine.Form_Load(); });
    engine.dispatch(tova::EventKind::Timer, [&] { engine.Timer2_Timer(); });
    const tova::int32 lastRead = 1 + 5 * kPages;  // ":dn", then the pages
    for (tova::int32 i = 1; i <= lastRead; ++i) engine.st.ReadMarks(i) = 1;
    pf.keyboard.down.insert(tova::vk::Control);
    pf.clock.now += 200;
    state.ResumeTiming();
    engine.dispatch(tova::EventKind::Input, [&] { engine.Picture1_KeyDown(tova::vk::Control, 2); });
    state.PauseTiming();
    // The skip ends at the last read page's end; the unread line waits.
    if (engine.ended() || engine.st.LineNo != lastRead) state.SkipWithError("the skip did not stop before the first unread line");
    pages += kPages;
    state.ResumeTiming();
  }
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  fs::current_path(oldDir);
  fs::remove_all(root);
}
BENCHMARK(BM_CtrlSkip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
