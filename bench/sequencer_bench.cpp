// The sequencer's cost: one mixer block of dense music (the audio thread's
// budget is the block's own 23 ms), a seek into a long piece (the engine
// waits for it on every loop restart and bookmark load), and the longest
// time any sound call holds the window's thread.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/audio/BackgroundAudio.h"
#include "platform/audio/FluidSequencer.h"
#include "platform/audio/MidiFile.h"

namespace {

std::string be(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

std::string vlq(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

// Ten channels of four-note chords on every eighth, with a controller change
// on every chord, for `bars` bars at 120 beats a minute (two seconds a bar).
std::string densePiece(int bars) {
  std::string track;
  auto event = [&](std::uint32_t delta, std::initializer_list<int> bytes) {
    track += vlq(delta);
    for (int b : bytes) track.push_back(static_cast<char>(b));
  };
  for (int ch = 0; ch < 10; ++ch) event(0, {0xC0 | ch, ch * 8});
  for (int step = 0; step < bars * 8; ++step) {
    for (int ch = 0; ch < 10; ++ch) {
      event(0, {0xB0 | ch, 11, 64 + step % 60});
      for (int k = 0; k < 4; ++k) event(0, {0x90 | ch, 48 + ch + 4 * k, 90});
    }
    std::uint32_t delta = 240;  // an eighth later, all of them end
    for (int ch = 0; ch < 10; ++ch)
      for (int k = 0; k < 4; ++k) {
        event(delta, {0x80 | ch, 48 + ch + 4 * k, 64});
        delta = 0;
      }
  }
  event(0, {0xFF, 0x2F, 0});
  return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(480, 2) + "MTrk" +
         be(static_cast<std::uint32_t>(track.size()), 4) + track;
}

std::string writeTemp(const std::string& bytes) {
  char name[] = "/tmp/tova-bench-XXXXXX";
  const int fd = ::mkstemp(name);
  ::close(fd);
  std::ofstream(name, std::ios::binary) << bytes;
  return name;
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void openPiece(tova::audio::FluidSequencer& seq, const std::string& path) {
  std::string reply;
  seq.sendString("open " + path + " type sequencer alias midifile", reply, 0);
}

}  // namespace

static void BM_RenderBlockOfDenseMusic(benchmark::State& state) {
  const std::string path = writeTemp(densePiece(400));
  tova::audio::FluidSequencer seq(44100, tova::audio::findSoundFont());
  openPiece(seq, path);
  std::string reply;
  seq.sendString("play midifile", reply, 0);
  std::vector<std::int16_t> block(2 * 1024);
  for (auto _ : state) {
    seq.render(block.data(), 1024);
    benchmark::DoNotOptimize(block.data());
  }
  ::unlink(path.c_str());
}
BENCHMARK(BM_RenderBlockOfDenseMusic)->Unit(benchmark::kMicrosecond);

// Reading a piece: the very large one (60 bars of the dense piece, 170 KB,
// about 40,000 events). The loader thread reads its events; "open", on the
// window's thread, reads its timing only.
static void BM_ParseVeryLargePiece(benchmark::State& state) {
  const std::string bytes = densePiece(60);
  for (auto _ : state) benchmark::DoNotOptimize(tova::audio::MidiSong::parse(bytes));
}
BENCHMARK(BM_ParseVeryLargePiece)->Unit(benchmark::kMillisecond);

static void BM_TimingOfVeryLargePiece(benchmark::State& state) {
  const std::string bytes = densePiece(60);
  for (auto _ : state)
    benchmark::DoNotOptimize(tova::audio::MidiSong::parse(bytes, nullptr, tova::audio::MidiSong::Keep::TimingOnly));
}
BENCHMARK(BM_TimingOfVeryLargePiece)->Unit(benchmark::kMillisecond);

// The whole "open" of that piece as the window's thread makes it.
static void BM_OpenVeryLargePiece(benchmark::State& state) {
  const std::string path = writeTemp(densePiece(60));
  tova::audio::FluidSequencer seq(44100, std::string());  // the loader runs, no SoundFont
  std::string reply;
  for (auto _ : state) {
    openPiece(seq, path);
    seq.sendString("close midifile", reply, 0);
  }
  ::unlink(path.c_str());
}
BENCHMARK(BM_OpenVeryLargePiece)->Unit(benchmark::kMillisecond);

static void BM_SeekIntoTenMinutePiece(benchmark::State& state) {
  const std::string path = writeTemp(densePiece(300));
  tova::audio::FluidSequencer seq(44100, tova::audio::findSoundFont());
  openPiece(seq, path);
  std::string reply;
  for (auto _ : state) seq.sendString("seek midifile to 300000", reply, 0);
  ::unlink(path.c_str());
}
BENCHMARK(BM_SeekIntoTenMinutePiece)->Unit(benchmark::kMillisecond);

// The longest time any sound call holds the caller (the window's thread), the
// first music included: the whole stack starts in the background as the
// reader starts it, a piece is opened and played at once (before the
// SoundFont is in), a wave sound is asked for, and then for three seconds the
// 100 ms timer's status queries, a seek and play now and then, while the
// audio thread renders the dense piece. TOVA_BENCH_TRACE=1 names the slow
// calls on standard error. SDL's "disk" driver into /dev/null
// stands for a sound card: it asks for blocks at the card's pace.
static void BM_LongestSoundCallWhileMusicStarts(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  // A piece of the size music files of such stories have (8 bars of the
  // dense piece: 23 KB), and a very large one (60 bars: 170 KB), whose
  // reading is the longest call.
  const std::string path = writeTemp(densePiece(static_cast<int>(state.range(0))));
  using Clock = std::chrono::steady_clock;
  double worstMs = 0, worstCpuMs = 0;
  for (auto _ : state) {
    int calls = 0;
    // Wall time, and the thread's own processor time: on a busy machine a
    // call can wait for a core far longer than it works.
    auto timed = [&](auto&& call) {
      const auto t0 = Clock::now();
      const double c0 = threadCpuMs();
      call();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const double cpu = threadCpuMs() - c0;
      if (ms > 5 && std::getenv("TOVA_BENCH_TRACE"))
        std::fprintf(stderr, "slow call #%d: %.1f ms (%.1f ms working)\n", calls, ms, cpu);
      ++calls;
      worstMs = std::max(worstMs, ms);
      worstCpuMs = std::max(worstCpuMs, cpu);
    };
    tova::audio::BackgroundAudio audio;
    tova::MidiDevice& midi = audio.midi();
    std::string reply;
    timed([&] { audio.start(); });
    timed([&] { midi.sendString("open " + path + " type sequencer alias midifile", reply, 0); });
    timed([&] { midi.sendString("set midifile time format milliseconds", reply, 0); });
    timed([&] { midi.sendString("seek midifile to 0", reply, 0); });
    timed([&] { midi.sendString("play midifile", reply, 0); });
    timed([&] { audio.waves().play("/no/such/sound.wav", tova::snd::Async); });
    const auto end = Clock::now() + std::chrono::seconds(3);
    for (int round = 0; Clock::now() < end; ++round) {
      timed([&] { midi.sendString("status midifile mode", reply, 15); });
      timed([&] { midi.sendString("status midifile position", reply, 15); });
      if (round % 20 == 19) {
        timed([&] { midi.sendString("seek midifile to 1000", reply, 0); });
        timed([&] { midi.sendString("play midifile", reply, 0); });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    timed([&] { midi.sendString("stop midifile", reply, 0); });
    timed([&] { midi.sendString("close midifile", reply, 0); });
  }
  state.counters["longest_call_ms"] = worstMs;
  state.counters["longest_call_cpu_ms"] = worstCpuMs;
  ::unlink(path.c_str());
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}
BENCHMARK(BM_LongestSoundCallWhileMusicStarts)->Arg(8)->Arg(60)->Iterations(3)->Unit(benchmark::kMillisecond);
