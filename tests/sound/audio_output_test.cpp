// The real output path: SDL's "disk" driver writes what the mixer plays into
// a file, so these tests hear the music and the wave sounds. They take a
// little real time (about two seconds together); nothing is timed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/BackgroundAudio.h"
#include "platform/audio/FluidSequencer.h"
#include "platform/audio/MixerWaves.h"
#include "sound/SmfBuilder.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A mono 16-bit wave file of a square wave.
std::string squareWave(int ms, int amplitude) {
  const int rate = 22050, frames = rate * ms / 1000;
  std::string data;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>((i / 25) % 2 ? amplitude : -amplitude);
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
  };
  return "RIFF" + le(static_cast<std::uint32_t>(36 + data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
         le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
         le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Sets up the disk driver for one output and reads back what it wrote.
class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (folder.root() / "played.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // What the device has been given so far, in samples.
  std::vector<std::int16_t> played() {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
  }
  // The device's thread runs at its own pace (slower on a busy machine), so
  // wait until it has played `ms` more after `since` samples, not for a time.
  void playOn(const audio::AudioOutput& out, std::size_t since, int ms) {
    const std::size_t want = since + samplesIn(out, ms);
    for (int i = 0; i < 500 && played().size() < want; ++i) sleepMs(10);
  }
  static std::size_t samplesIn(const audio::AudioOutput& out, int ms) {
    return static_cast<std::size_t>(out.sampleRate()) * static_cast<std::size_t>(out.channels()) * ms / 1000;
  }
  static int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to = SIZE_MAX) {
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
  }

  DataFolder folder;
  std::string file;
};

TEST_F(DiskAudio, MusicPlaysIntoTheDeviceAndFallsSilentAfterStop) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  SmfTrack t;
  t.sysex(0, kGsReset).program(0, 0, 0);
  for (int i = 0; i < 8; ++i) t.note(static_cast<std::uint32_t>(i * 120), 0, 60 + i, 110, 110);
  folder.writeBytes("scale.mid", smf(0, 480, {t}));
  audio::AudioOutput out;
  ASSERT_TRUE(out.isOpen());
  audio::FluidSequencer seq(out);
  std::string reply;
  const std::string open = "open " + (folder.data() / "scale.mid").string() + " type sequencer alias midifile";
  ASSERT_EQ(seq.sendString(open, reply, 0), 0);
  ASSERT_TRUE(seq.waitReady());  // a piece played sooner would begin silent, where the SoundFont comes in
  ASSERT_EQ(seq.sendString("play midifile", reply, 0), 0);
  playOn(out, played().size(), 400);
  ASSERT_EQ(seq.sendString("status midifile mode", reply, 15), 0);
  EXPECT_EQ(reply, "playing");
  ASSERT_EQ(seq.sendString("status midifile position", reply, 15), 0);
  EXPECT_GT(std::atoi(reply.c_str()), 0);  // the device's thread moves the music on
  ASSERT_EQ(seq.sendString("stop midifile", reply, 0), 0);
  const std::size_t stop = played().size();
  playOn(out, stop, 1000);  // the room's echo dies away
  const auto samples = played();
  EXPECT_GT(peak(samples, 0, stop), 1000);
  EXPECT_LT(peak(samples, stop + samplesIn(out, 850)), 30);
}

TEST_F(DiskAudio, TheDeviceRestsWhenNothingIsHeardAndWakesForASoundOrAPiece) {
  // Looks 20 ms apart and an echo of 50 ms stand for the seconds the reader
  // gives them.
  folder.writeBytes("blip.wav", squareWave(300, 6000));
  SmfTrack t;
  t.sysex(0, kGsReset).program(0, 0, 0);
  for (int i = 0; i < 8; ++i) t.note(static_cast<std::uint32_t>(i * 240), 0, 60 + i, 110, 200);
  folder.writeBytes("scale.mid", smf(0, 480, {t}));
  audio::BackgroundAudio audio;
  audio.setRest(20, 2);
  audio.sequencer().setEchoMs(50);
  audio.start();
  ASSERT_TRUE(audio.waitIdle(30000));
  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) sleepMs(10);
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return audio.resting(); })) << "the device never rested";

  // A sound wakes it and is heard.
  EXPECT_TRUE(audio.waves().play((folder.data() / "blip.wav").string(), snd::Async));
  ASSERT_TRUE(audio.waitIdle(30000));
  EXPECT_FALSE(audio.resting());
  EXPECT_TRUE(audio.wavePlaying());
  ASSERT_TRUE(waitFor([&] { return peak(played(), 0) >= 5000; })) << "the sound was not heard";
  ASSERT_TRUE(waitFor([&] { return audio.resting(); })) << "the device did not rest again";

  // A piece played on the resting device keeps its time and sounds.
  std::string reply;
  const std::string open = "open " + (folder.data() / "scale.mid").string() + " type sequencer alias midifile";
  ASSERT_EQ(audio.midi().sendString(open, reply, 0), 0);
  ASSERT_TRUE(audio.sequencer().waitReady());
  ASSERT_EQ(audio.midi().sendString("play midifile", reply, 0), 0);
  ASSERT_TRUE(waitFor([&] { return !audio.resting(); })) << "the piece did not wake the device";
  sleepMs(300);
  ASSERT_EQ(audio.midi().sendString("status midifile position", reply, 15), 0);
  EXPECT_GT(std::atoi(reply.c_str()), 100);
  ASSERT_EQ(audio.midi().sendString("status midifile mode", reply, 15), 0);
  EXPECT_EQ(reply, "playing");
  EXPECT_FALSE(audio.resting());  // not while it plays
  if (!audio::findSoundFont().empty()) {
    EXPECT_TRUE(waitFor([&] { return peak(played(), 0) >= 1000; })) << "the piece was not heard";
  }
}

TEST_F(DiskAudio, WavesPlayOnceLoopAndStop) {
  folder.writeBytes("blip.wav", squareWave(120, 6000));
  folder.writeBytes("hum.wav", squareWave(100, 9000));
  const std::string blip = (folder.data() / "blip.wav").string();
  const std::string hum = (folder.data() / "hum.wav").string();
  audio::AudioOutput out;
  ASSERT_TRUE(out.isOpen());
  audio::MixerWaves waves(out);

  EXPECT_TRUE(waves.play(blip, snd::Async | snd::NoStop));
  EXPECT_TRUE(waves.playing());
  playOn(out, played().size(), 250);
  EXPECT_FALSE(waves.playing());  // once, and over

  EXPECT_TRUE(waves.play(hum, snd::Async | snd::Loop));
  playOn(out, played().size(), 350);
  EXPECT_TRUE(waves.playing());                              // three times its length and still going
  EXPECT_FALSE(waves.play(blip, snd::Async | snd::NoStop));  // leaves the playing one alone
  EXPECT_TRUE(waves.playing());
  EXPECT_FALSE(waves.play("", 0));
  EXPECT_FALSE(waves.playing());
  const std::size_t stop = played().size();

  // Nothing to play is no error and plays nothing.
  EXPECT_FALSE(waves.play((folder.data() / "missing.wav").string(), snd::Async));
  EXPECT_FALSE(waves.play(folder.data().string(), snd::Async));
  EXPECT_FALSE(waves.playing());
  playOn(out, stop, 200);
  const auto samples = played();
  EXPECT_GE(peak(samples, 0, stop), 8000);  // the loud one played
  EXPECT_EQ(peak(samples, stop + samplesIn(out, 60)), 0);
}

}  // namespace
}  // namespace tova::test
