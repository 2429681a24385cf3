// One full transition of each kind on the virtual clock, where a hold costs
// nothing: what is measured is the drawing alone. "per_step" is the drawing
// time of one shown step, to be read against "hold_ms", the minimum time the
// step stays on screen; the drawing must stay far below it.
#include <benchmark/benchmark.h>

#include <QImage>

#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"

namespace {

struct Kind {
  void (tova::Engine::*routine)();
  int steps;  // shown steps, each held
  int hold;   // ms
};
const Kind kKinds[] = {
    {&tova::Engine::Draw_0, 1, 0},   {&tova::Engine::Draw_1, 38, 30},  {&tova::Engine::Draw_2, 7, 30},
    {&tova::Engine::Draw_3, 8, 300}, {&tova::Engine::Draw_4, 8, 120},  {&tova::Engine::Draw_5, 26, 40},
    {&tova::Engine::Draw_6, 8, 120}, {&tova::Engine::Draw_7, 6, 50},   {&tova::Engine::Draw_8, 12, 80},
    {&tova::Engine::Draw_9, 12, 80}, {&tova::Engine::Draw_10, 12, 80}, {&tova::Engine::Draw_11, 12, 80},
};

QImage gradient(int tag) {
  QImage img(800, 560, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, tag);
  }
  return img;
}

void BM_Transition(benchmark::State& state) {
  const Kind& kind = kKinds[state.range(0)];
  tova::fake::FakePlatform pf;
  tova::Engine engine(pf.platform);
  engine.Form_Load();
  const tova::PicturePtr oldScreen = tova::qtp::makePicture(gradient(0x40));
  const tova::PicturePtr newPicture = tova::qtp::makePicture(gradient(0x80));
  for (auto _ : state) {
    state.PauseTiming();
    engine.Picture1->setPicture(oldScreen);
    engine.Picture1->setKeepsDrawing(true);
    engine.Picture_pool->setPicture(newPicture);
    engine.Picture_pool2->setPicture(newPicture);
    state.ResumeTiming();
    (engine.*kind.routine)();
    benchmark::ClobberMemory();
  }
  state.counters["hold_ms"] = kind.hold;
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kind.steps,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Transition)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

}  // namespace
