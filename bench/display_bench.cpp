// Presenting the story's screen and the holds of the screen text effects.
//
// BM_PresentFrame: one whole frame of a full-screen mode (or of the zoomed
// window) composed on a 1920 x 1080 monitor: the black monitor and the text
// screen scaled to its place, smoothly filtered where the scale is not whole.
// The goal is under 4 ms, so the 30 ms steps of the transitions keep their
// pace.
//
// BM_EffectHolds: a slide and a shake on the real clock; "late_mean_ms" and
// "late_max_ms" are how far each hold ended past its deadline (goal: within
// 1 ms), "hold_ms" the hold asked for.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <random>

#include "core/Engine.h"
#include "display/Scaling.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/ScreenView.h"

namespace {

QImage noise(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = rng() | 0xFF000000u;
  }
  return img;
}

struct Mode {
  int w, h;  // the virtual screen; 0: the window at a zoom of 2
};
const Mode kModes[] = {{800, 600}, {640, 480}, {1024, 768}, {0, 0}};

void BM_PresentFrame(benchmark::State& state) {
  const Mode& mode = kModes[state.range(0)];
  tova::qtp::QtFonts fonts;
  tova::qtp::ImageSurface screen("Picture1", fonts);
  tova::display::View view{2, 0, 0};
  if (mode.w) {
    screen.move((mode.w * 15 - 10450) / 2.0, (mode.h * 15 - 7002) / 3.0, 10450, 7002);
    screen.setBorder(false);
    view = tova::display::fitToMonitor(mode.w, mode.h, 1920, 1080);
  } else {
    screen.move(0, 0, 10450, 7002);
  }
  screen.setPicture(tova::qtp::makePicture(noise(697, 467)));
  QImage monitor(1920, 1080, QImage::Format_RGB32);
  const QRect place = tova::qtp::logicalRect(view, 1.0, tova::qtp::storyRectOf(screen));
  for (auto _ : state) {
    QPainter p(&monitor);
    p.fillRect(monitor.rect(), Qt::black);
    tova::qtp::paintSurface(p, screen, QRectF(place), !view.sharp());
    p.end();
    benchmark::DoNotOptimize(monitor.constBits());
  }
  state.counters["scale"] = view.scale;
}
// Qt spreads a scaled drawing over its thread pool: the CPU time counts every
// thread of the process.
BENCHMARK(BM_PresentFrame)->DenseRange(0, 3)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The real clock, noting how late every wait comes back: measured from the
// last tick the engine read before it, on the fine clock. Ticks are whole
// milliseconds, so a hold may show up to 1 ms late that was on time.
class LatenessClock : public tova::Clock {
 public:
  std::uint32_t tick() override {
    lastTick_ = inner.tick();
    lastRead_ = std::chrono::steady_clock::now();
    return lastTick_;
  }
  void waitUntil(std::uint32_t deadline) override {
    if (lastRead_ == std::chrono::steady_clock::time_point{}) tick();
    const auto due = lastRead_ + std::chrono::milliseconds(static_cast<std::int32_t>(deadline - lastTick_));
    inner.waitUntil(deadline);
    const auto late = std::chrono::steady_clock::now() - due;
    lateMs.push_back(std::chrono::duration<double, std::milli>(late).count());
  }
  tova::qtp::QtClock inner;
  std::vector<double> lateMs;

 private:
  std::uint32_t lastTick_ = 0;
  std::chrono::steady_clock::time_point lastRead_{};
};

void BM_EffectHolds(benchmark::State& state) {
  const bool slide = state.range(0) == 0;
  tova::fake::FakePlatform fake;
  LatenessClock clock;
  tova::Platform platform{clock, fake.keyboard, fake.dialogs, fake.window, fake.fonts, fake.graphics, fake.midi, fake.waves, fake.pads};
  tova::Engine engine(platform);
  engine.Form_Load();
  engine.Picture1->setPicture(tova::qtp::makePicture(noise(697, 467)));
  std::u16string line = slide ? u":os風,20,400,200,200,10,30" : u":ot4,5,30";
  for (auto _ : state) {
    tova::int16 tuzu = 0, goch = 0;
    engine.WriteMain(line, static_cast<tova::int32>(line.size()), tuzu, 1, goch);
  }
  double sum = 0, max = 0;
  for (double l : clock.lateMs) {
    sum += l;
    max = std::max(max, l);
  }
  state.counters["hold_ms"] = 30;
  state.counters["late_mean_ms"] = clock.lateMs.empty() ? 0 : sum / static_cast<double>(clock.lateMs.size());
  state.counters["late_max_ms"] = max;
}
BENCHMARK(BM_EffectHolds)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
