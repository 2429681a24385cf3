// The sequencer's cost: one mixer block of dense music (the audio thread's
// budget is the block's own 23 ms), and a seek into a long piece (the engine
// waits for it on every loop restart and bookmark load).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/audio/FluidSequencer.h"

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

static void BM_SeekIntoTenMinutePiece(benchmark::State& state) {
  const std::string path = writeTemp(densePiece(300));
  tova::audio::FluidSequencer seq(44100, tova::audio::findSoundFont());
  openPiece(seq, path);
  std::string reply;
  for (auto _ : state) seq.sendString("seek midifile to 300000", reply, 0);
  ::unlink(path.c_str());
}
BENCHMARK(BM_SeekIntoTenMinutePiece)->Unit(benchmark::kMillisecond);
