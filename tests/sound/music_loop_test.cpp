// The looping piece on the 100 ms timer, on the virtual clock, with the
// sequencer's answers scripted: when the timer seeks back and what it asks.
// Also the player's life: made at start-up, stopped by the reset, released by
// the end command and made again when music is wanted.
#include <gtest/gtest.h>

#include "support/Harness.h"

namespace tova::test {
namespace {

using Sent = std::vector<std::string>;

class MusicLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeBytes("loop.mid", "x");
    folder.writeScenario(scenario({"テスト。"}, {}, {"loop.mid"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
  }
  void line(std::u16string text) {
    int16 tuzu = 0, goch = 0;
    reader->run([&] { reader->engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
  }
  // One tick of the 100 ms timer, as the window delivers it.
  Sent tick(const std::string& mode, const std::string& position) {
    midi().sent.clear();
    midi().replies["status midifile mode"] = mode;
    midi().replies["status midifile position"] = position;
    reader->pf.clock.now += 100;
    reader->engine->dispatch(EventKind::Timer, [this] { reader->engine->Timer1_Timer(); });
    return midi().sent;
  }
  fake::FakeMidi& midi() { return reader->pf.midi; }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

const Sent kAsk{"status midifile mode", "status midifile position"};

TEST_F(MusicLoop, JumpsBackOnceThePositionPassesTheLoopEnd) {
  line(u":mr1,20,300");
  EXPECT_EQ(tick("playing", "29950"), kAsk);
  EXPECT_EQ(tick("playing", "30000"), kAsk);  // at the end is not past it
  EXPECT_EQ(tick("playing", "30040"), (Sent{"status midifile mode", "status midifile position", "seek midifile to 2000",
                                            "STOP MIDIFILE ", "play midifile"}));
  // A loop end beyond the piece never triggers: the piece ends and stays stopped.
  EXPECT_EQ(tick("stopped", "28000"), kAsk);
  // Nothing open: no number to compare.
  EXPECT_EQ(tick("", ""), kAsk);
}

TEST_F(MusicLoop, LoopEndOf999RestartsOnlyAStoppedPiece) {
  line(u":mr1,5,999");
  EXPECT_EQ(tick("playing", "999999"), kAsk);
  EXPECT_EQ(tick("stopped", "61000"),
            (Sent{"status midifile mode", "seek midifile to 500", "STOP MIDIFILE ", "play midifile"}));
  // A piece that never opened reads no mode and is never restarted.
  EXPECT_EQ(tick("", ""), kAsk);
}

TEST_F(MusicLoop, NoLoopNoQuestions) {
  line(u":m1");
  EXPECT_EQ(tick("stopped", "99999"), Sent{});
  line(u":mr1,0,999");
  line(u":m1,3");  // a piece played once ends the loop
  EXPECT_EQ(tick("stopped", "99999"), Sent{});
}

TEST_F(MusicLoop, ThePlayerLivesFromStartUpToTheEnd) {
  // Made first thing at the window start; the start closes whatever was left open.
  ASSERT_TRUE(reader->engine->Midi);
  line(u":mr1,0,999");
  midi().sent.clear();
  reader->pf.waves.calls.clear();

  // The reset stops the piece and the sounds; the player stays.
  reader->run([this] { reader->engine->Syokika(); });
  EXPECT_EQ(midi().sent, Sent{"stop midifile "});
  ASSERT_EQ(reader->pf.waves.calls.size(), 1u);
  EXPECT_EQ(reader->pf.waves.calls[0].path, "");
  EXPECT_TRUE(reader->engine->Midi);

  // Released (the end command does it), it closes the device; the timer then
  // has no player to ask, and the next music command makes one again.
  midi().sent.clear();
  reader->run([this] { reader->engine->ReleaseMidi(); });
  EXPECT_EQ(midi().sent, (Sent{"stop midifile ", "close midifile"}));
  reader->st().LoopEndPos = 99900;
  EXPECT_EQ(tick("stopped", "0"), Sent{});
  line(u":m1");
  ASSERT_GE(midi().sent.size(), 4u);
  EXPECT_EQ(Sent(midi().sent.begin(), midi().sent.begin() + 4),
            (Sent{"stop midifile ", "close midifile", "stop midifile ", "close midifile"}));
  EXPECT_EQ(midi().sent.back(), "play midifile");
}

TEST_F(MusicLoop, ThePageSnapshotKeepsThePositionOnlyWhilePlaying) {
  midi().replies["status midifile mode"] = "playing";
  midi().replies["status midifile position"] = "12345";
  EXPECT_EQ(reader->engine->MidiPositionIfPlaying(), 12345);
  midi().replies["status midifile mode"] = "paused";
  EXPECT_EQ(reader->engine->MidiPositionIfPlaying(), -1);
  midi().replies["status midifile mode"] = "";
  EXPECT_EQ(reader->engine->MidiPositionIfPlaying(), -1);
}

}  // namespace
}  // namespace tova::test
