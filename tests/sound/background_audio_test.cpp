// Music and sound before they can be heard: the sequencer answers at once
// while the device, the synthesizer and the SoundFont are still on their way,
// the piece keeps its time meanwhile, and sounds asked for early still play.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <functional>

#include "platform/audio/BackgroundAudio.h"
#include "platform/audio/FluidSequencer.h"
#include "sound/SequencerTalk.h"
#include "sound/SmfBuilder.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// Two seconds: a piano scale, then the violin from one second on.
std::string twoSeconds() {
  SmfTrack t;
  t.program(0, 0, 0);
  for (int i = 0; i < 4; ++i) t.note(static_cast<std::uint32_t>(i * 240), 0, 60 + i, 110, 200);
  t.program(960, 0, 40);
  for (int i = 0; i < 4; ++i) t.note(static_cast<std::uint32_t>(960 + i * 240), 0, 67 + i, 110, 200);
  t.end(1920);
  return smf(0, 480, {t});
}

class Loading : public ::testing::Test, public SequencerTalk {
 protected:
  Loading() : SequencerTalk(seq) {}
  void SetUp() override {
    folder.writeBytes("two.mid", twoSeconds());
    path = (folder.data() / "two.mid").string();
  }
  DataFolder folder;
  std::string path;
  audio::FluidSequencer seq;  // nothing loaded, nothing rendering
  double nowMs = 5000;
};

TEST_F(Loading, BeforeAnythingRendersThePieceKeepsTimeOnTheSteadyClock) {
  seq.setClock([this] { return nowMs; });
  ASSERT_EQ(rc("open " + path + " type sequencer alias midifile"), 0);
  EXPECT_EQ(ask("length"), "2000");
  EXPECT_EQ(ask("mode"), "stopped");
  ASSERT_EQ(rc("seek midifile to 300"), 0);
  ASSERT_EQ(rc("play midifile"), 0);
  nowMs += 450;
  EXPECT_EQ(ask("mode"), "playing");
  EXPECT_EQ(ask("position"), "750");
  ASSERT_EQ(rc("stop midifile"), 0);
  nowMs += 1000;
  EXPECT_EQ(ask("position"), "750");
  ASSERT_EQ(rc("play midifile"), 0);
  nowMs += 2000;
  // Past its length the piece has ended, as it would have with sound.
  EXPECT_EQ(ask("mode"), "stopped");
  EXPECT_EQ(ask("position"), "2000");
}

TEST_F(Loading, OnceTheOutputRendersItsFramesTakeOverWhereTheClockGot) {
  seq.setClock([this] { return nowMs; });
  ASSERT_EQ(rc("open " + path + " type sequencer alias midifile"), 0);
  ASSERT_EQ(rc("play midifile"), 0);
  nowMs += 200;
  seq.followRender();  // the device is open now; the SoundFont is not in yet
  nowMs += 5000;       // from here on the steady clock no longer counts
  EXPECT_EQ(peak(render(300)), 0);
  EXPECT_EQ(ask("position"), "500");
  EXPECT_EQ(ask("mode"), "playing");
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // The SoundFont comes in during the piano half: the music sounds from
  // where the piece has got to, and the violin program is in force after the
  // point where the piece changed to it.
  seq.load(kRate, audio::findSoundFont());
  ASSERT_TRUE(seq.waitReady());
  EXPECT_GT(peak(render(300)), 1000);
  EXPECT_EQ(ask("position"), "800");
  render(400);
  EXPECT_EQ(seq.channelProgram(0), 40);
}

TEST(BackgroundAudio, CommandsAnswerAtOnceAndEarlySoundsPlayOnceTheDeviceIsOpen) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  folder.writeBytes("two.mid", twoSeconds());
  audio::BackgroundAudio audio;
  std::string reply = "x";
  // Before the sound thread has even started.
  EXPECT_EQ(audio.midi().sendString("stop midifile ", reply, 15), audio::FluidSequencer::kNotOpenCode);
  EXPECT_EQ(reply, "");
  ASSERT_EQ(audio.midi().sendString("open " + (folder.data() / "two.mid").string() + " type sequencer alias midifile",
                                    reply, 15),
            0);
  ASSERT_EQ(audio.midi().sendString("play midifile", reply, 15), 0);
  ASSERT_EQ(audio.midi().sendString("status midifile mode", reply, 15), 0);
  EXPECT_EQ(reply, "playing");
  // A missing wave plays nothing; asking is still no error.
  EXPECT_TRUE(audio.waves().play((folder.data() / "none.wav").string(), snd::Async));
  audio.start();
  ASSERT_TRUE(audio.waitIdle(30000));
  EXPECT_FALSE(audio.wavePlaying());
  ASSERT_TRUE(audio.sequencer().waitReady());
  ASSERT_EQ(audio.midi().sendString("status midifile mode", reply, 15), 0);
  EXPECT_EQ(reply, "playing");
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackgroundAudio, AFifoOrADeviceNamedAsMusicOrSoundIsAMissingFile) {
  // Opening a FIFO for reading blocked until a writer came; /dev/zero never
  // ended. Both fail the one command at once, and the sound thread goes on.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  const std::string fifo = (folder.data() / "music.mid").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", folder.data() / "sound.wav");
  audio::BackgroundAudio audio;
  audio.start();
  std::string reply;
  for (const std::string& path : {fifo, (folder.data() / "sound.wav").string(), folder.data().string()}) {
    SCOPED_TRACE(path);
    EXPECT_NE(audio.midi().sendString("open " + path + " type sequencer alias midifile", reply, 15), 0);
    EXPECT_EQ(audio.midi().sendString("status midifile mode", reply, 15), audio::FluidSequencer::kNotOpenCode);
    audio.waves().play(path, snd::Async);
    ASSERT_TRUE(audio.waitIdle(30000));
    EXPECT_FALSE(audio.wavePlaying());
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackgroundAudio, TheSynthesizerLoadsOnlyForAStoryWithMusic) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  folder.writeBytes("two.mid", twoSeconds());
  const std::string open = "open " + (folder.data() / "two.mid").string() + " type sequencer alias midifile";
  std::string reply;
  // The story names no music: the device opens, no synthesizer is made.
  {
    audio::BackgroundAudio audio;
    audio.start();
    ASSERT_TRUE(audio.waitIdle(30000));
    EXPECT_FALSE(audio.sequencer().loadingStarted());
    // A piece opened all the same brings it in, and the piece plays.
    ASSERT_EQ(audio.midi().sendString(open, reply, 15), 0);
    EXPECT_TRUE(audio.sequencer().loadingStarted());
    ASSERT_TRUE(audio.sequencer().waitReady());
  }
  // The story names music, before or after the device is open: the
  // synthesizer loads before any piece is opened.
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "named before the device opens" : "named after");
    audio::BackgroundAudio audio;
    if (early) audio.midi().expectMusic();
    audio.start();
    ASSERT_TRUE(audio.waitIdle(30000));
    if (!early) audio.midi().expectMusic();
    EXPECT_TRUE(audio.sequencer().loadingStarted());
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackgroundAudio, TheSoundStackStartsOnlyWhenTheStoryWantsIt) {
  // Nothing is started (not even its libraries loaded) for a story that
  // never asks for sound; a sound, a piece or a story known to hold either
  // starts it in the background.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  folder.writeBytes("two.mid", twoSeconds());
  const std::string piece = (folder.data() / "two.mid").string();
  struct Case {
    const char* what;
    std::function<void(audio::BackgroundAudio&)> ask;
    bool starts;
  };
  std::string reply;
  const Case cases[] = {
      {"nothing", [](audio::BackgroundAudio&) {}, false},
      {"a volume", [](audio::BackgroundAudio& a) { a.waves().setVolume(50); }, false},
      {"a sound stopped", [](audio::BackgroundAudio& a) { a.waves().play("", snd::Async); }, false},
      {"a status asked", [&](audio::BackgroundAudio& a) { a.midi().sendString("status m mode", reply, 15); }, false},
      {"a sound played", [&](audio::BackgroundAudio& a) { a.waves().play(piece + ".wav", snd::Async); }, true},
      {"sounds expected", [](audio::BackgroundAudio& a) { a.waves().expectSounds(); }, true},
      {"music expected", [](audio::BackgroundAudio& a) { a.midi().expectMusic(); }, true},
      {"a piece opened",
       [&](audio::BackgroundAudio& a) { a.midi().sendString("open " + piece + " type sequencer alias m", reply, 15); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio::BackgroundAudio audio;
    c.ask(audio);
    EXPECT_EQ(audio.waitIdle(c.starts ? 30000 : 300), c.starts);
    if (c.starts) continue;
    // Asked later, it starts then.
    audio.waves().expectSounds();
    EXPECT_TRUE(audio.waitIdle(30000));
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackgroundAudio, AStoryThatMayWantSoundWaitsForItsFirstPageUnlessSomethingPlays) {
  // Expected sound starts after the warm-up (here longer than any test);
  // anything that plays, or a plain start, ends the wait at once.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  folder.writeBytes("two.mid", twoSeconds());
  const std::string piece = (folder.data() / "two.mid").string();
  std::string reply;
  struct Case {
    const char* what;
    std::function<void(audio::BackgroundAudio&)> then;
    bool opens;
  };
  const Case cases[] = {
      {"nothing more", [](audio::BackgroundAudio&) {}, false},
      {"a volume", [](audio::BackgroundAudio& a) { a.waves().setVolume(50); }, false},
      {"a piece opened, not played",
       [&](audio::BackgroundAudio& a) { a.midi().sendString("open " + piece + " type sequencer alias m", reply, 15); },
       false},
      {"a sound played", [&](audio::BackgroundAudio& a) { a.waves().play(piece + ".wav", snd::Async); }, true},
      {"a piece played",
       [&](audio::BackgroundAudio& a) {
         a.midi().sendString("open " + piece + " type sequencer alias m", reply, 15);
         a.midi().sendString("play m", reply, 15);
       },
       true},
      {"a start", [](audio::BackgroundAudio& a) { a.start(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio::BackgroundAudio audio;
    audio.setWarmUpMs(600000);
    audio.waves().expectSounds();
    audio.midi().expectMusic();
    c.then(audio);
    EXPECT_EQ(audio.waitIdle(c.opens ? 30000 : 300), c.opens);
    // A reader closed during the warm-up does not wait for it.
    EXPECT_TRUE(audio.stop(5000));
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackgroundAudio, AStopDoesNotWaitForeverForASoundSystemThatHangs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  auto* audio = new audio::BackgroundAudio;
  audio->setBeforeOpen([&] {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return release; });
  });
  audio->start();
  // The thread is stuck: the stop gives up and lets it go.
  EXPECT_FALSE(audio->stop(50));
  // Once the sound system answers, the thread finds the stop and ends; the
  // object it used is still there.
  {
    std::lock_guard<std::mutex> lock(mu);
    release = true;
  }
  cv.notify_all();
  EXPECT_TRUE(audio->waitIdle(30000));
  // A sound thread that ends in time is joined and the device released.
  audio::BackgroundAudio quick;
  quick.start();
  ASSERT_TRUE(quick.waitIdle(30000));
  EXPECT_TRUE(quick.stop(30000));
  EXPECT_FALSE(quick.wavePlaying());
  unsetenv("SDL_AUDIODRIVER");
  // The let-go thread may still be finishing; the object stays (as the
  // reader leaves it) and is reachable from here until the test ends.
  static audio::BackgroundAudio* const keep = audio;
  (void)keep;
}

}  // namespace
}  // namespace tova::test
