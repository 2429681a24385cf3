// Reading standard MIDI files: event order, the tempo map, and files that
// are cut short or are no MIDI files at all.
#include <gtest/gtest.h>

#include "platform/audio/MidiFile.h"
#include "sound/SmfBuilder.h"

namespace tova::test {
namespace {

using audio::MidiSong;

TEST(MidiFile, MillisecondsFollowEveryTempoChange) {
  // 120 beats a minute for four beats (2 s), then 240 for four more (1 s),
  // then 60 from tick 3360.
  SmfTrack conductor;
  conductor.tempo(0, 500000).tempo(1920, 250000).tempo(3360, 1000000).end(3840);
  SmfTrack music;
  music.note(0, 0, 60, 100, 240).note(2880, 0, 64, 100, 240);
  auto song = MidiSong::parse(smf(1, 480, {conductor, music}));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->totalTicks, 3840u);
  EXPECT_DOUBLE_EQ(song->msAt(1920), 2000);
  EXPECT_DOUBLE_EQ(song->msAt(2880), 2500);
  EXPECT_DOUBLE_EQ(song->msAt(3360), 2750);
  EXPECT_DOUBLE_EQ(song->lengthMs, 3750);
  ASSERT_EQ(song->events.size(), 4u);
  EXPECT_DOUBLE_EQ(song->events[2].ms, 2500);
  EXPECT_DOUBLE_EQ(song->events[3].ms, 2625);  // the off of the second note, a half beat at 240
}

TEST(MidiFile, TracksMergeByTimeKeepingTrackOrderAtEqualTimes) {
  SmfTrack a, b;
  a.program(0, 0, 5).program(480, 0, 6);
  b.program(0, 1, 7).program(240, 1, 8);
  auto song = MidiSong::parse(smf(1, 480, {a, b}));
  ASSERT_TRUE(song);
  std::vector<int> programs;
  for (const auto& e : song->events) programs.push_back(e.data1);
  EXPECT_EQ(programs, (std::vector<int>{5, 7, 8, 6}));
}

TEST(MidiFile, RunningStatusAndSysExPayload) {
  SmfTrack t;
  t.raw(0, "\x90\x3C\x40").raw(10, std::string("\x3E\x00", 2)).sysex(20, kGsReset);
  auto song = MidiSong::parse(smf(0, 96, {t}));
  ASSERT_TRUE(song);
  ASSERT_EQ(song->events.size(), 3u);
  EXPECT_EQ(song->events[1].status, 0x90);
  EXPECT_EQ(song->events[1].data1, 0x3E);
  EXPECT_EQ(song->events[1].data2, 0);
  EXPECT_EQ(song->events[2].status, 0xF0);
  EXPECT_EQ(song->sysex.at(song->events[2].sysex), kGsReset);
}

TEST(MidiFile, TimeCodeDivisionIgnoresTempo) {
  // 25 frames a second, 40 ticks a frame: a thousand ticks a second.
  SmfTrack t;
  t.tempo(0, 250000).note(500, 0, 60, 90, 500);
  const int division = (static_cast<int>(static_cast<unsigned char>(-25)) << 8) | 40;
  auto song = MidiSong::parse(smf(0, division, {t}));
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->msAt(500), 500);
  EXPECT_DOUBLE_EQ(song->lengthMs, 1000);
}

TEST(MidiFile, TrackCutShortEndsWhereItsBytesEnd) {
  SmfTrack t;
  t.note(0, 0, 60, 100, 96).note(192, 0, 62, 100, 96).end(960);
  std::string bytes = smf(0, 96, {t});
  bytes.resize(bytes.size() - 9);  // loses the last note off and the end of track
  auto song = MidiSong::parse(bytes);
  ASSERT_TRUE(song);
  EXPECT_EQ(song->events.size(), 3u);
  EXPECT_EQ(song->totalTicks, 192u);
}

TEST(MidiFile, WhatIsNotAPlayableMidiFileIsRefused) {
  SmfTrack t;
  t.note(0, 0, 60, 100, 96);
  std::string format3 = smf(3, 96, {t});
  std::string noDivision = smf(0, 0, {t});
  std::string noTrack = smf(0, 96, {});
  const std::string cases[] = {"",
                               std::string("RIFF\x04\0\0\0WAVE", 12),
                               std::string("MThd\0\0\0\x06\0", 9),
                               format3,
                               noDivision,
                               noTrack,
                               std::string(200, '\xFF'),
                               // A chunk of nearly 4 GB before the data: skipping it must
                               // not wrap round to standing still.
                               std::string("RIFF\0\0\0\0RMIDjunk\xFF\xFF\xFF\xF7\0\0\0\0\0\0\0\0", 28)};
  for (const auto& bytes : cases) {
    std::string why;
    EXPECT_FALSE(MidiSong::parse(bytes, &why)) << bytes.size() << " bytes";
    EXPECT_FALSE(why.empty());
    // Opening a piece reads its timing only: it refuses the same files.
    EXPECT_FALSE(MidiSong::parse(bytes, nullptr, MidiSong::Keep::TimingOnly)) << bytes.size() << " bytes";
  }
}

// Opening a piece reads only its timing; the events come later, from the same
// bytes. Both readings must agree on the length.
TEST(MidiFile, TimingAloneGivesTheLengthWithoutTheEvents) {
  SmfTrack conductor, music, fast, slow;
  conductor.tempo(0, 500000).tempo(1920, 250000).tempo(3360, 1000000).end(3840);
  music.note(0, 0, 60, 100, 240).sysex(100, kGsReset).note(2880, 0, 64, 100, 240);
  fast.tempo(0, 250000).note(0, 0, 64, 100, 480).end(480);
  slow.note(0, 0, 60, 100, 480).end(960);
  const std::string files[] = {smf(1, 480, {conductor, music}), smf(2, 480, {slow, fast, slow}),
                               smf(0, (static_cast<int>(static_cast<unsigned char>(-25)) << 8) | 40, {music})};
  for (const std::string& bytes : files) {
    auto whole = MidiSong::parse(bytes);
    auto timing = MidiSong::parse(bytes, nullptr, MidiSong::Keep::TimingOnly);
    ASSERT_TRUE(whole && timing);
    EXPECT_FALSE(whole->events.empty());
    EXPECT_TRUE(timing->events.empty() && timing->sysex.empty());
    EXPECT_EQ(timing->totalTicks, whole->totalTicks);
    EXPECT_DOUBLE_EQ(timing->lengthMs, whole->lengthMs);
  }
}

// Files as they come: tracks with bytes a file should not hold, and running
// status kept across system messages. Every case is the scale C D E at 0, 96
// and 192 ticks on channel 1 (note on, then its note off 48 ticks later as a
// note on of velocity 0).
TEST(MidiFile, TracksAsTheyComeStillPlayTheirNotes) {
  struct Case {
    const char* what;
    std::string track;  // the track's bytes between MTrk's length and the end of track
  };
  auto b = [](std::initializer_list<int> bytes) {
    std::string s;
    for (int v : bytes) s.push_back(static_cast<char>(v));
    return s;
  };
  const std::string plain = b({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x30, 62, 100, 0x30, 62, 0, 0x30, 64, 100, 0x30, 64, 0});
  const Case cases[] = {
      {"plain, running status", plain},
      {"timing clock as an event of its own",
       b({0x00, 0xF8, 0x00, 0x90, 60, 100, 0x30, 60, 0, 0x30, 62, 100, 0x30, 62, 0, 0x30, 64, 100, 0x30, 64, 0})},
      {"active sensing before a status byte",
       b({0x00, 0xFE, 0x90, 60, 100, 0x30, 60, 0, 0x30, 62, 100, 0x30, 62, 0, 0x30, 64, 100, 0x30, 64, 0})},
      {"undefined F4 and F5 between events",
       b({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x00, 0xF4, 0x30, 62, 100, 0x30, 62, 0, 0x00, 0xF5, 0x30, 64, 100, 0x30,
          64, 0})},
      {"start, continue, stop inside a message",
       b({0x00, 0x90, 0xFA, 60, 100, 0x30, 60, 0xFB, 0, 0x30, 62, 100, 0x30, 62, 0xFC, 0, 0x30, 64, 100, 0x30, 64, 0})},
      {"song position with its data",
       b({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x00, 0xF2, 0x10, 0x20, 0x30, 0x90, 62, 100, 0x30, 62, 0, 0x30, 64, 100,
          0x30, 64, 0})},
      {"every system common and real-time status in a row, each with its data and a delta time",
       b({0x00, 0xF1, 0x7F, 0x00, 0xF2, 0x7F, 0x7F, 0x00, 0xF3, 0x7F, 0x00, 0xF4, 0x00, 0xF5, 0x00, 0xF6, 0x00, 0xF8,
          0x00, 0xF9, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xFC, 0x00, 0xFD, 0x00, 0xFE, 0x00, 0x90, 60, 100, 0x30, 60, 0,
          0x30, 62, 100, 0x30, 62, 0, 0x30, 64, 100, 0x30, 64, 0})},
      {"running status after a system-exclusive message",
       b({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x30, 62, 100, 0x30, 62, 0, 0x30, 64,
          100, 0x30, 64, 0})},
      {"running status after a meta event",
       b({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x30, 62, 100, 0x30, 62, 0, 0x30, 64,
          100, 0x30, 64, 0})},
  };
  for (const Case& c : cases) {
    const std::string body = c.track + b({0x00, 0xFF, 0x2F, 0x00});
    const std::string bytes = "MThd" + SmfTrack::be(6, 4) + SmfTrack::be(0, 2) + SmfTrack::be(1, 2) +
                              SmfTrack::be(96, 2) + "MTrk" + SmfTrack::be(static_cast<std::uint32_t>(body.size()), 4) +
                              body;
    auto song = MidiSong::parse(bytes);
    ASSERT_TRUE(song) << c.what;
    std::vector<std::pair<std::uint32_t, int>> ons;
    for (const auto& e : song->events)
      if (e.status == 0x90 && e.data2 > 0) ons.emplace_back(e.tick, e.data1);
    EXPECT_EQ(ons, (std::vector<std::pair<std::uint32_t, int>>{{0, 60}, {96, 62}, {192, 64}})) << c.what;
    EXPECT_EQ(song->totalTicks, 240u) << c.what;
  }
}

TEST(MidiFile, Format2PlaysItsPatternsOneAfterAnother) {
  // Two patterns of one beat each; the second sets a tempo twice as fast.
  SmfTrack first, second;
  first.note(0, 0, 60, 100, 480).end(480);
  second.tempo(0, 250000).note(0, 0, 64, 100, 480).end(480);
  auto song = MidiSong::parse(smf(2, 480, {first, second}));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->totalTicks, 960u);
  ASSERT_EQ(song->events.size(), 4u);
  EXPECT_EQ(song->events[2].data1, 64);
  EXPECT_DOUBLE_EQ(song->events[2].ms, 500);
  EXPECT_DOUBLE_EQ(song->lengthMs, 750);
  // A third pattern without a tempo of its own starts at the standard one.
  SmfTrack third;
  third.note(0, 0, 67, 100, 480).end(480);
  song = MidiSong::parse(smf(2, 480, {first, second, third}));
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->lengthMs, 1250);
}

TEST(MidiFile, RiffMidiHoldsAStandardFile) {
  SmfTrack t;
  t.note(0, 0, 60, 100, 480);
  const std::string inner = smf(0, 480, {t});
  const std::string riff = "RIFF" + std::string("\0\0\0\0", 4) + "RMID" + "data" +
                           std::string{static_cast<char>(inner.size()), 0, 0, 0} + inner;
  auto song = MidiSong::parse(riff);
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->lengthMs, 500);
  // Chunks before the data (an INFO list, with an odd length padded to even)
  // are stepped over by their lengths, which RIFF writes low byte first.
  const std::string info = "INFOINAM" + std::string{9, 0, 0, 0} + "Lighthous" + std::string(1, '\0');
  const std::string listed = "RIFF" + std::string("\0\0\0\0", 4) + "RMID" + "LIST" +
                             std::string{static_cast<char>(info.size() - 1), 0, 0, 0} + info + "data" +
                             std::string{static_cast<char>(inner.size()), 0, 0, 0} + inner;
  song = MidiSong::parse(listed);
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->lengthMs, 500);
}

}  // namespace
}  // namespace tova::test
