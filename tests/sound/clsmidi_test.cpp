// The MIDI player's wire format: the exact command strings each member sends,
// and how it reads the sequencer's replies.
#include "sound/clsMIDI.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/TextCodec.h"
#include "platform/fake/FakePlatform.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

using Sent = std::vector<std::string>;

TEST(clsMIDI, EveryMemberSendsItsCommandsCharacterForCharacter) {
  DataFolder folder;
  folder.writeBytes("Song.MID", "MThd");
  const std::string resolved = (folder.data() / "Song.MID").string();
  // Named as a scenario names it: backslashes, another letter case.
  const Text name = fromUtf8(folder.root().string()) + u"\\tova_data\\song.mid";

  struct Case {
    const char* member;
    std::function<void(clsMIDI&)> call;
    Sent sent;
  };
  const Case cases[] = {
      {"FileName",
       [&](clsMIDI& m) { m.FileName(name); },
       {"stop midifile ", "close midifile", "open " + resolved + " type sequencer alias midifile",
        "set midifile time format milliseconds"}},
      {"Play", [](clsMIDI& m) { m.Play(); }, {"STOP MIDIFILE ", "play midifile"}},
      {"StopM", [](clsMIDI& m) { m.StopM(); }, {"stop midifile "}},
      {"Position set", [](clsMIDI& m) { m.Position(u"1500"); }, {"seek midifile to 1500"}},
      {"Position get", [](clsMIDI& m) { m.Position(); }, {"status midifile position"}},
      {"Length", [](clsMIDI& m) { m.Length(); }, {"status midifile length"}},
      {"Mode", [](clsMIDI& m) { m.Mode(); }, {"status midifile mode"}},
      {"Pause", [](clsMIDI& m) { m.Pause(); }, {"pause midifile "}},
      {"ResumeM", [](clsMIDI& m) { m.ResumeM(); }, {"resume midifile "}},
      {"PlayLoop", [](clsMIDI& m) { m.PlayLoop(); }, {"stop midifile ", "play midifile from 0"}},
  };
  for (const auto& c : cases) {
    fake::FakeMidi device;
    {
      clsMIDI midi(device);
      EXPECT_EQ(device.sent, (Sent{"stop midifile ", "close midifile"})) << "creation";
      device.sent.clear();
      c.call(midi);
      EXPECT_EQ(device.sent, c.sent) << c.member;
      device.sent.clear();
    }
    EXPECT_EQ(device.sent, (Sent{"stop midifile ", "close midifile"})) << "destruction after " << c.member;
  }
}

TEST(clsMIDI, OpenNamesNoFileWhenItIsMissingAndQuotesAPathWithBlanks) {
  DataFolder folder;
  std::filesystem::create_directories(folder.data() / "bgm dir");
  folder.writeBytes("bgm dir/a b.mid", "MThd");
  fake::FakeMidi device;
  clsMIDI midi(device);

  midi.FileName(fromUtf8((folder.data() / "none.mid").string()));
  EXPECT_EQ(device.sent.at(4), "open  type sequencer alias midifile");

  const std::string spaced = (folder.data() / "bgm dir" / "a b.mid").string();
  midi.FileName(fromUtf8(spaced));
  EXPECT_EQ(device.sent.at(8), "open \"" + spaced + "\" type sequencer alias midifile");
  EXPECT_EQ(midi.FileName(), fromUtf8(spaced));
}

TEST(clsMIDI, RepliesAreReadUpToTheFirstNul) {
  fake::FakeMidi device;
  clsMIDI midi(device);
  device.replies["status midifile position"] = std::string("61234\0junk", 10);
  device.replies["status midifile length"] = "95000";
  device.replies["status midifile mode"] = "playing";
  EXPECT_EQ(midi.Position(), u"61234");
  EXPECT_EQ(midi.Length(), 95000);
  EXPECT_EQ(midi.Mode(), u"PLAYING");

  // Nothing open: the sequencer answers nothing.
  device.replies.clear();
  EXPECT_EQ(midi.Position(), u"");
  EXPECT_EQ(midi.Length(), 0);
  EXPECT_EQ(midi.Mode(), u"");
}

TEST(clsMIDI, PlayLoopRestartsAStoppedPieceUntilPlayOrStop) {
  fake::FakeMidi device;
  clsMIDI midi(device);
  midi.PlayLoop();
  device.sent.clear();

  device.replies["status midifile mode"] = "playing";
  midi.PollLoop();
  EXPECT_EQ(device.sent, (Sent{"status midifile mode"}));

  device.sent.clear();
  device.replies["status midifile mode"] = "stopped";
  midi.PollLoop();
  EXPECT_EQ(device.sent, (Sent{"status midifile mode", "play midifile from 0"}));

  device.sent.clear();
  midi.StopM();
  midi.PollLoop();
  EXPECT_EQ(device.sent, (Sent{"stop midifile "}));
  EXPECT_FALSE(midi.LoopArmed());

  midi.PlayLoop();
  midi.Play();
  device.sent.clear();
  midi.PollLoop();
  EXPECT_TRUE(device.sent.empty());
}

}  // namespace
}  // namespace tova::test
