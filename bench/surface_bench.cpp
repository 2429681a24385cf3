// Block transfers of a full screen, the transitions' unit of work.
#include <benchmark/benchmark.h>

#include "platform/fake/FakePlatform.h"

using tova::RasterOp;

static void bltBench(benchmark::State& state, RasterOp op) {
  tova::fake::FakePlatform pf;
  auto dst = pf.graphics.createSurface("dst");
  auto src = pf.graphics.createSurface("src");
  for (auto* s : {dst.get(), src.get()}) {
    s->setBorder(false);
    s->move(0, 0, 700 * 15, 480 * 15);
    s->setKeepsDrawing(true);
  }
  src->setBackColor(0x123456);
  for (auto _ : state) {
    dst->blt(0, 0, 700, 480, *src, 0, 0, op);
    benchmark::ClobberMemory();
  }
}
static void BM_Blt700x480_And(benchmark::State& s) { bltBench(s, RasterOp::And); }
static void BM_Blt700x480_Copy(benchmark::State& s) { bltBench(s, RasterOp::Copy); }
static void BM_Blt700x480_Xor(benchmark::State& s) { bltBench(s, RasterOp::Xor); }
BENCHMARK(BM_Blt700x480_And)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt700x480_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt700x480_Xor)->Unit(benchmark::kMicrosecond);
