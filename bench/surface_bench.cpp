// Block transfers of a full screen, the transitions' unit of work.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"

using tova::RasterOp;

// A picture-like 700 x 480 image, every pixel different, as the screens and
// masks of a transition are.
static QImage pictureLike(std::uint32_t seed) {
  QImage img(700, 480, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      row[x] = 0xFF000000u | ((static_cast<std::uint32_t>(y * 700 + x) + seed) * 2654435761u >> 8);
  }
  return img;
}

static void bltBench(benchmark::State& state, RasterOp op) {
  tova::fake::FakePlatform pf;
  auto dst = pf.graphics.createSurface("dst");
  auto src = pf.graphics.createSurface("src");
  for (auto* s : {dst.get(), src.get()}) {
    s->setBorder(false);
    s->move(0, 0, 700 * 15, 480 * 15);
    s->setKeepsDrawing(true);
  }
  src->setPicture(tova::qtp::makePicture(pictureLike(1)));
  dst->setPicture(tova::qtp::makePicture(pictureLike(7)));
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
