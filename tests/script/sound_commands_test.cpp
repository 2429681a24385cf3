// The music and wave commands as scenario lines: what they send to the
// sequencer and the wave service, what they keep in the state record, how
// they fail, and that a replay leaves the sound alone.
#include <gtest/gtest.h>

#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

using Sent = std::vector<std::string>;

class SoundCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"bgm1.mid", "bgm2.mid", "bgm4.mid", "se1.wav", "se3.wav"}) folder.writeBytes(name, "x");
    // The scenario may name a file in another letter case than the folder has it.
    folder.writeScenario(scenario({"テスト。"}, {}, {"bgm1.mid", "bgm2.mid", "bgm3.mid", "BGM4.MID"},
                                  {"se1.wav", "se2.wav", "SE3.WAV"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    midi().sent.clear();
    waves().clear();
  }
  int16 line(std::u16string text) {
    int16 tuzu = 0, goch = 0;
    reader->run([&] { reader->engine->WriteMain(text, static_cast<int32>(text.size()), tuzu, 1, goch); });
    return tuzu;
  }
  std::string file(const char* name) { return (folder.data() / name).string(); }
  Sent opening(const char* name) {
    return {"stop midifile ", "close midifile", "open " + file(name) + " type sequencer alias midifile",
            "set midifile time format milliseconds"};
  }
  static Sent plus(Sent a, const Sent& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  fake::FakeMidi& midi() { return reader->pf.midi; }
  std::vector<fake::WaveCall>& waves() { return reader->pf.waves.calls; }
  EngineState& st() { return reader->st(); }
  int errorShown() {
    const auto& shown = reader->pf.dialogs.shown;
    if (shown.empty()) return 0;
    const std::string text = toUtf8(shown.back().text);
    return std::atoi(text.substr(text.find('\'') + 1).c_str());
  }

  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(SoundCommands, MusicOnceStartsThePieceAtItsPosition) {
  st().LoopEndPos = 30000;
  EXPECT_EQ(line(u":m2,15"), 1);
  EXPECT_EQ(midi().sent, plus(opening("bgm2.mid"), {"seek midifile to 1500", "STOP MIDIFILE ", "play midifile"}));
  EXPECT_EQ(st().SingleMidiNo, 2);
  EXPECT_EQ(st().LoopEndPos, 0);  // a piece played once ends the loop
}

TEST_F(SoundCommands, PositionsAreTenthsOfASecondCutToWholeMilliseconds) {
  struct Case {
    std::u16string line;
    std::string seek;
  };
  const Case cases[] = {
      {u":m1", "seek midifile to 0"},         {u":M1,2", "seek midifile to 200"},
      {u":m1,0.5", "seek midifile to 50"},    {u":m1,12.3", "seek midifile to 1230"},
      {u":m1,1.15", "seek midifile to 114"},  // 100 x 1.15 is a hair below 115 in double precision
      {u":m1,-1.5", "seek midifile to -150"}, {u":m1, &h10 ", "seek midifile to 1600"},
  };
  for (const auto& c : cases) {
    midi().sent.clear();
    line(c.line);
    ASSERT_EQ(midi().sent.size(), 7u) << toUtf8(c.line);
    EXPECT_EQ(midi().sent[4], c.seek) << toUtf8(c.line);
  }
}

TEST_F(SoundCommands, MusicZeroStopsAndKeepsTheLastPieceNumber) {
  line(u":m2");
  midi().sent.clear();
  line(u":m0");
  EXPECT_EQ(midi().sent, (Sent{"stop midifile "}));
  EXPECT_EQ(st().SingleMidiNo, 2);
}

TEST_F(SoundCommands, LoopingMusicKeepsItsLoopPoints) {
  EXPECT_EQ(line(u":mr4,20,600"), 1);
  EXPECT_EQ(midi().sent, plus(opening("bgm4.mid"), {"seek midifile to 2000", "STOP MIDIFILE ", "play midifile"}));
  EXPECT_EQ(st().LoopMidiNo, 4);
  EXPECT_EQ(st().LoopStartPos, 2000);
  EXPECT_EQ(st().LoopEndPos, 60000);

  line(u":MR1,0,999");
  EXPECT_EQ(st().LoopMidiNo, 1);
  EXPECT_EQ(st().LoopStartPos, 0);
  EXPECT_EQ(st().LoopEndPos, 99900);
}

TEST_F(SoundCommands, AMissingMusicFileOpensNothingAndIsNoError) {
  line(u":m3,1");
  EXPECT_EQ(midi().sent.at(2), "open  type sequencer alias midifile");
  EXPECT_EQ(st().SingleMidiNo, 3);
  EXPECT_FALSE(reader->engine->ended());
}

TEST_F(SoundCommands, WavesOnceLoopingAndStopped) {
  const unsigned once = snd::Async | snd::NoStop, loop = snd::Async | snd::Loop;
  struct Case {
    std::u16string line;
    std::vector<std::pair<std::string, unsigned>> calls;
    int16 waveNo;
  };
  const Case cases[] = {
      {u":v3", {{"", 0}, {file("se3.wav"), once}}, 0},
      {u":vr3", {{"", 0}, {file("se3.wav"), loop}}, 3},
      {u":VR1", {{"", 0}, {file("se1.wav"), loop}}, 1},
      {u":v0", {{"", 0}}, 0},
      // Named in the scenario but not in the folder: handed over as named.
      {u":v2", {{"", 0}, {file("se2.wav"), once}}, 0},
  };
  for (const auto& c : cases) {
    waves().clear();
    st().WaveNo = 5;
    EXPECT_EQ(line(c.line), 1);
    std::vector<std::pair<std::string, unsigned>> calls;
    for (const auto& w : waves()) calls.emplace_back(w.path, w.flags);
    EXPECT_EQ(calls, c.calls) << toUtf8(c.line);
    EXPECT_EQ(st().WaveNo, c.waveNo) << toUtf8(c.line);
  }
}

TEST_F(SoundCommands, AReplayLeavesMusicAndSoundsAlone) {
  line(u":mr1,0,999");
  midi().sent.clear();
  st().ReplayMode = 1;
  for (const char16_t* l : {u":m2,15", u":m0", u":mr4,20,600", u":v3", u":vr3", u":v0"}) EXPECT_EQ(line(l), 1);
  EXPECT_TRUE(midi().sent.empty());
  EXPECT_TRUE(waves().empty());
  EXPECT_EQ(st().LoopMidiNo, 1);
  EXPECT_EQ(st().LoopEndPos, 99900);
}

TEST_F(SoundCommands, BadNumbersEndInTheErrorReport) {
  struct Case {
    std::u16string line;
    int error;
  };
  const Case cases[] = {{u":m51", 9}, {u":mx", 13},  {u":m1,abc", 13}, {u":mr1,0,x", 13},
                        {u":v51", 9}, {u":vr-1", 9}, {u":v1.5.", 13}};
  for (const auto& c : cases) {
    const std::string shown = toUtf8(errorBoxFor(c.line, scenario({"テスト。"}, {}, {"a.mid"}, {"a.wav"})));
    EXPECT_NE(shown.find("'" + std::to_string(c.error) + "'"), std::string::npos) << toUtf8(c.line) << shown;
  }
}

}  // namespace
}  // namespace tova::test
