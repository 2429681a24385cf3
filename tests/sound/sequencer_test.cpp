// The sequencer on real MIDI files, rendered block by block as the audio
// thread renders them (no device, no real time): positions across tempo
// changes, the end of a piece, stop and seek, failures, and the sound itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/FluidSequencer.h"
#include "platform/audio/Limiter.h"
#include "sound/SequencerTalk.h"
#include "sound/SmfBuilder.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

// Three seconds: four beats at 120 (2 s), four at 240 (1 s). A note at the
// start (0-250 ms), a rest, the violin from 2250 ms, its note at 2500-2750 ms.
std::string threeSeconds() {
  SmfTrack conductor;
  conductor.tempo(0, 500000).tempo(1920, 250000).end(3840);
  SmfTrack music;
  music.sysex(0, kGsReset).program(0, 0, 0).note(0, 0, 60, 110, 240);
  music.program(2400, 0, 40).note(2880, 0, 67, 110, 480);
  return smf(1, 480, {conductor, music});
}

class Sequencer : public ::testing::Test, public SequencerTalk {
 protected:
  Sequencer() : SequencerTalk(seq) {}
  void SetUp() override {
    folder.writeBytes("three.mid", threeSeconds());
    path = (folder.data() / "three.mid").string();
    ASSERT_EQ(rc("open " + path + " type sequencer alias midifile"), 0);
    ASSERT_EQ(rc("set midifile time format milliseconds"), 0);
    ASSERT_TRUE(seq.waitReady());
  }
  DataFolder folder;
  std::string path;
  audio::FluidSequencer seq{kRate, audio::findSoundFont()};
};

TEST_F(Sequencer, PositionsAreMillisecondsAcrossTempoChanges) {
  EXPECT_EQ(ask("length"), "3000");
  EXPECT_EQ(ask("position"), "0");
  EXPECT_EQ(ask("mode"), "stopped");
  ASSERT_EQ(rc("seek midifile to 2500"), 0);
  EXPECT_EQ(ask("position"), "2500");
  EXPECT_EQ(ask("mode"), "stopped");
  ASSERT_EQ(rc("play midifile"), 0);
  EXPECT_EQ(ask("mode"), "playing");
  render(100);
  EXPECT_EQ(ask("position"), "2600");
}

TEST_F(Sequencer, ReadsStoppedTheMomentTheLastEventHasPlayed) {
  ASSERT_EQ(rc("play midifile from 2900"), 0);
  render(99);
  EXPECT_EQ(ask("mode"), "playing");
  render(2);
  EXPECT_EQ(ask("mode"), "stopped");
  EXPECT_EQ(ask("position"), "3000");
  // At its end a piece has nothing left to play.
  ASSERT_EQ(rc("play midifile"), 0);
  EXPECT_EQ(ask("mode"), "stopped");
  render(100);
  EXPECT_EQ(ask("position"), "3000");
}

TEST_F(Sequencer, StopKeepsThePositionAndPlayGoesOnFromThere) {
  ASSERT_EQ(rc("play midifile from 0"), 0);
  render(500);
  ASSERT_EQ(rc("STOP MIDIFILE "), 0);
  EXPECT_EQ(ask("position"), "500");
  render(300);
  EXPECT_EQ(ask("position"), "500");
  EXPECT_EQ(ask("mode"), "stopped");
  ASSERT_EQ(rc("play midifile"), 0);
  render(100);
  EXPECT_EQ(ask("position"), "600");
  ASSERT_EQ(rc("pause midifile "), 0);
  EXPECT_EQ(ask("mode"), "paused");
  render(100);
  ASSERT_EQ(rc("resume midifile "), 0);
  render(100);
  EXPECT_EQ(ask("position"), "700");
}

TEST_F(Sequencer, FailedCommandsChangeNothing) {
  ASSERT_EQ(rc("seek midifile to 1234"), 0);
  const std::string failing[] = {
      "status other position",
      "seek midifile to 3001",
      "seek midifile to -5",
      "play midifile from 99999",
      "set midifile time format smpte 30",
      "open " + path + " type sequencer alias midifile",  // the alias is taken
      "open " + path + " type sequencer alias second",    // one piece at a time
      "frobnicate midifile",
      "status midifile colour",
  };
  for (const auto& command : failing) {
    std::string reply;
    EXPECT_NE(seq.sendString(command, reply, 15), 0) << command;
    EXPECT_EQ(reply, "") << command;
    EXPECT_EQ(ask("position"), "1234") << command;
    EXPECT_EQ(ask("mode"), "stopped") << command;
  }
}

TEST_F(Sequencer, NothingAnswersForAnAliasThatIsNotOpen) {
  ASSERT_EQ(rc("close midifile"), 0);
  const std::string commands[] = {"status midifile mode", "status midifile position", "play midifile", "stop midifile ",
                                  "close midifile"};
  for (const auto& command : commands) {
    std::string reply = "untouched";
    EXPECT_NE(seq.sendString(command, reply, 15), 0) << command;
    EXPECT_EQ(reply, "") << command;
  }
  // The open of a file that is not there, or of no file at all.
  EXPECT_NE(rc("open " + (folder.data() / "none.mid").string() + " type sequencer alias midifile"), 0);
  EXPECT_NE(rc("open  type sequencer alias midifile"), 0);
  folder.writeBytes("not-midi.mid", "just text");
  EXPECT_NE(rc("open " + (folder.data() / "not-midi.mid").string() + " type sequencer alias midifile"), 0);
  EXPECT_NE(rc("status midifile mode"), 0);
}

TEST_F(Sequencer, WordsInEitherCaseTrailingBlanksAndQuotedPaths) {
  ASSERT_EQ(rc("Close MIDIFILE   "), 0);
  std::filesystem::create_directories(folder.data() / "my music");
  folder.writeBytes("my music/a b.mid", threeSeconds());
  const std::string spaced = (folder.data() / "my music" / "a b.mid").string();
  ASSERT_EQ(rc("OPEN \"" + spaced + "\" TYPE Sequencer ALIAS midifile"), 0);
  EXPECT_EQ(ask("LENGTH  "), "3000");
  ASSERT_EQ(rc("Seek MidiFile To 1500 "), 0);
  EXPECT_EQ(ask("Position"), "1500");
  std::string reply;
  ASSERT_EQ(seq.sendString("status midifile mode", reply, 4), 0);
  EXPECT_EQ(reply, "stop");  // cut to the reply limit
}

TEST_F(Sequencer, SeekReplaysTheProgramsBeforeTheTarget) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // The audio thread puts the synthesizer where a seek leads at its next block.
  ASSERT_EQ(rc("seek midifile to 2300"), 0);
  render(10);
  EXPECT_EQ(seq.channelProgram(0), 40);
  ASSERT_EQ(rc("seek midifile to 1000"), 0);
  render(10);
  EXPECT_EQ(seq.channelProgram(0), 0);
  ASSERT_EQ(rc("play midifile from 2300"), 0);
  render(50);
  EXPECT_EQ(seq.channelProgram(0), 40);
}

TEST_F(Sequencer, NotesSoundWhilePlayingAndStopSilencesThem) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // A seek into the rest: nothing sounds there.
  ASSERT_EQ(rc("play midifile from 1000"), 0);
  EXPECT_EQ(peak(render(400)), 0);
  // A seek just before the second note lands on it, at its time.
  ASSERT_EQ(rc("play midifile from 2450"), 0);
  const auto second = render(200);
  EXPECT_EQ(peak(second, 0, 45), 0);
  EXPECT_GT(peak(second, 55), 1000);
  // A stop in the middle of the note cuts it; only the room's echo fades out.
  ASSERT_EQ(rc("stop midifile "), 0);
  const auto after = render(1000);
  EXPECT_LT(peak(after, 200, 300) * 4, peak(after, 0, 100));
  EXPECT_LT(peak(after, 900), 30);
  // Played again from the start, the first note sounds at once.
  ASSERT_EQ(rc("play midifile from 0"), 0);
  EXPECT_GT(peak(render(100)), 1000);
}

TEST_F(Sequencer, AfterLongSilenceTheNextPieceSoundsAtOnce) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // Seconds of nothing after a stop (the synthesizer is then left idle): the
  // echo is heard first, then silence; the note played again sounds from
  // the first block.
  ASSERT_EQ(rc("play midifile from 0"), 0);
  ASSERT_GT(peak(render(100)), 1000);
  ASSERT_EQ(rc("stop midifile"), 0);
  const auto quiet = render(6000);
  EXPECT_GT(peak(quiet, 0, 100), 0);
  EXPECT_EQ(peak(quiet, 5000), 0);
  ASSERT_EQ(rc("play midifile from 0"), 0);
  EXPECT_GT(peak(render(100)), 1000);
}

TEST_F(Sequencer, EveryChannelAtFullVolumeStaysUnderFullScale) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // Sixteen channels, volume and expression at the top, six-note chords at
  // the highest velocity, brass and strings and drums together.
  SmfTrack t;
  for (int ch = 0; ch < 16; ++ch) {
    t.program(0, ch, ch == 9 ? 0 : 48 + ch * 3);
    t.raw(0, {static_cast<char>(0xB0 | ch), 7, 127}).raw(0, {static_cast<char>(0xB0 | ch), 11, 127});
    for (int bar = 0; bar < 4; ++bar)
      for (int k = 0; k < 6; ++k) t.note(static_cast<std::uint32_t>(bar * 480), ch, 36 + ch * 3 + k * 5, 127, 400);
  }
  folder.writeBytes("loud.mid", smf(0, 480, {t}));
  ASSERT_EQ(rc("close midifile"), 0);
  ASSERT_EQ(rc("open " + (folder.data() / "loud.mid").string() + " type sequencer alias midifile"), 0);
  ASSERT_TRUE(seq.waitReady());
  ASSERT_EQ(rc("play midifile"), 0);
  const auto out = render(2000);
  const int ceiling = static_cast<int>(audio::Limiter::kCeiling * 32767.0f) + 1;
  EXPECT_GT(peak(out), ceiling / 2);  // it is loud
  EXPECT_LE(peak(out), ceiling);      // and it does not clip
}

TEST_F(Sequencer, TheVolumeScalesTheMusic) {
  if (audio::findSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  ASSERT_EQ(rc("play midifile from 0"), 0);
  const int full = peak(render(200));
  seq.setVolume(50);
  ASSERT_EQ(rc("play midifile from 0"), 0);
  const int half = peak(render(200));
  seq.setVolume(0);
  ASSERT_EQ(rc("play midifile from 0"), 0);
  EXPECT_EQ(peak(render(200)), 0);
  EXPECT_GT(full, 1000);
  // Half the percent is a quarter of the amplitude.
  EXPECT_NEAR(half, full / 4, full / 20);
}

}  // namespace
}  // namespace tova::test
