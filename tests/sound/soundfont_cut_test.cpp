// The SoundFont cut to a piece's presets: the rewritten preset data on a
// small hand-built font (kept presets, renumbering, terminal records, sizes),
// fonts that are not laid out as expected (never cut, never a crash), and
// what matters in the end: a piece sounds sample for sample the same with
// the cut as with the whole font.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/FluidSequencer.h"
#include "platform/audio/SoundFontCut.h"
#include "sound/SequencerTalk.h"
#include "sound/Sf2Builder.h"
#include "sound/SmfBuilder.h"
#include "support/Harness.h"

namespace tova::test {
namespace {

using audio::Keys;
using audio::PresetKeys;
using audio::PresetSet;
using audio::SoundFontCut;

// Six presets over four instruments and five samples: a global zone, key
// ranges, modulators at both levels, a bank variation, a drum kit and a
// stereo pair (its instrument plays the left side only, as the font lists it).
Sf2Builder fixture() {
  Sf2Builder b;
  b.samples = {Sf2Builder::wave(441, {1.0}), Sf2Builder::wave(294, {0.6, 0.3, 0.1}),
               Sf2Builder::wave(100, {0.5, 0.0, 0.4}), Sf2Builder::wave(200, {0.7}),
               Sf2Builder::wave(200, {0.2, 0.5})};
  b.stereo = {{3, 4}};
  Sf2Zone lowPiano = Sf2Builder::instrumentZone(0, {{kGenKeyRange, 0 | 63 << 8}});
  Sf2Zone bright = Sf2Builder::instrumentZone(1);
  bright.mods.push_back(Sf2Builder::modulator(0x0502, kGenAttenuation, 120));
  b.instruments = {
      {"Sine", {lowPiano, Sf2Builder::instrumentZone(1, {{kGenKeyRange, 64 | 127 << 8}})}},
      {"Bright", {Sf2Zone{{{kGenAttenuation, 10}}, {}}, bright}},
      {"Buzz", {Sf2Builder::instrumentZone(2)}},
      {"Wide", {Sf2Builder::instrumentZone(3)}},
  };
  Sf2Zone strings = Sf2Builder::presetZone(1);
  strings.mods.push_back(Sf2Builder::modulator(0x00DB, kGenAttenuation, 40));
  b.presets = {
      {"Piano", 0, 0, {Sf2Zone{{{kGenAttenuation, 30}}, {}}, Sf2Builder::presetZone(0)}},
      {"Unused", 0, 1, {Sf2Builder::presetZone(2), Sf2Builder::presetZone(0)}},
      {"Strings", 0, 48, {strings}},
      {"Strings Var", 8, 48, {Sf2Builder::presetZone(2, {{kGenKeyRange, 0 | 100 << 8}})}},
      {"Kit", 128, 0, {Sf2Builder::presetZone(2, {{kGenKeyRange, 35 | 81 << 8}})}},
      {"Wide", 0, 2, {Sf2Builder::presetZone(3)}},
  };
  return b;
}

// The font `b` (the fixture unless told) with only the presets in `keep`,
// the instruments they play and the samples those play, renumbered, written
// afresh: what the cut must come to. The sample data stays whole.
Sf2Builder only(const PresetSet& keep, Sf2Builder b = fixture()) {
  // What the zones of `kept` link to through `op`, renumbered in their order.
  auto renumber = [](auto& kept, std::uint16_t op) {
    std::map<std::uint16_t, std::uint16_t> links;
    for (auto& item : kept)
      for (Sf2Zone& z : item.zones)
        for (auto& [gen, amount] : z.gens)
          if (gen == op) links[amount] = 0;
    std::uint16_t next = 0;
    for (auto& [old, now] : links) now = next++;
    for (auto& item : kept)
      for (Sf2Zone& z : item.zones)
        for (auto& [gen, amount] : z.gens)
          if (gen == op) amount = links[amount];
    return links;
  };
  std::vector<Sf2Preset> presets;
  for (const Sf2Preset& p : b.presets)
    if (keep.count({p.bank, p.program})) presets.push_back(p);
  std::vector<Sf2Instrument> instruments;
  for (auto [old, now] : renumber(presets, kGenInstrument)) instruments.push_back(b.instruments[old]);
  b.sampleHeaders.emplace();
  for (auto [old, now] : renumber(instruments, kGenSampleId)) {
    b.sampleHeaders->push_back(old);
    if (b.stereo.count(old)) b.sampleHeaders->push_back(b.stereo[old]);  // the other side
  }
  b.presets = presets;
  b.instruments = instruments;
  return b;
}

TEST(PresetDataCut, KeepsThePresetsAskedForRenumberedWithTheirTerminalRecords) {
  const std::string whole = fixture().presetData();
  const std::vector<PresetSet> cases = {
      {},
      {{0, 48}},
      {{0, 48}, {128, 0}},
      {{0, 0}, {8, 48}},
      {{0, 1}, {128, 0}},
      {{0, 2}},
      {{0, 2}, {128, 0}},
      {{0, 0}, {0, 1}, {0, 2}, {0, 48}, {8, 48}, {128, 0}},
      {{5, 5}, {0, 48}},  // a preset the font lacks is no preset of the cut
  };
  for (const PresetSet& keep : cases) {
    SCOPED_TRACE(::testing::PrintToString(keep));
    const std::optional<std::string> cut = audio::cutPresetData(whole, keep);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, only(keep).presetData());
    PresetSet inFont;
    for (const auto& preset : keep)
      if (preset != std::pair{5, 5}) inFont.insert(preset);
    EXPECT_EQ(audio::presetsIn(*cut), inFont);
  }
  EXPECT_EQ(audio::presetsIn(whole), (PresetSet{{0, 0}, {0, 1}, {0, 2}, {0, 48}, {8, 48}, {128, 0}}));
}

Keys keys(std::initializer_list<int> ks) {
  Keys out;
  for (int k : ks) out.set(static_cast<std::size_t>(k));
  return out;
}

// The fixture's zones are split by key: the piano's instrument plays one
// sample below key 64 and another from it, the kit and the bank variation
// play only keys 35 to 81 and 0 to 100. A zone no key of its preset selects
// goes, and with it a sample only it plays; zones without a key range, the
// global ones and a key range that is not a zone's first generator (which
// FluidSynth ignores) select every key.
TEST(PresetDataCut, KeepsOnlyTheZonesThePresetsKeysSelect) {
  struct Case {
    const char* what;
    PresetKeys keep;
    std::function<void(Sf2Builder&)> expect;  // the fixture's zones that go
    std::function<void(Sf2Builder&)> font = [](Sf2Builder&) {};
  };
  auto eraseZone = [](std::vector<Sf2Zone>& zones, std::size_t at) { zones.erase(zones.begin() + at); };
  const std::vector<Case> cases = {
      {"a low key: the low sample", {{{0, 0}, keys({40})}},
       [&](Sf2Builder& b) { eraseZone(b.instruments[0].zones, 1); }},
      {"a high key: the high sample", {{{0, 0}, keys({64, 100})}},
       [&](Sf2Builder& b) { eraseZone(b.instruments[0].zones, 0); }},
      {"both halves", {{{0, 0}, keys({63, 64})}}, [](Sf2Builder&) {}},
      {"no key: only the global zone", {{{0, 0}, Keys{}}},
       [&](Sf2Builder& b) { eraseZone(b.presets[0].zones, 1); }},
      {"a kit key out of range", {{{128, 0}, keys({34, 82})}, {{0, 2}, keys({10})}},
       [&](Sf2Builder& b) { eraseZone(b.presets[4].zones, 0); }},
      {"a kit key in range", {{{128, 0}, keys({35})}}, [](Sf2Builder&) {}},
      {"an instrument shared by presets with other keys", {{{0, 0}, keys({40})}, {{0, 1}, keys({90})}},
       [](Sf2Builder&) {}},
      {"the variation beyond its range, its instrument played by the kit",
       {{{8, 48}, keys({110})}, {{128, 0}, keys({40})}},
       [&](Sf2Builder& b) { eraseZone(b.presets[3].zones, 0); }},
      {"a key range after another generator selects every key", {{{128, 0}, keys({20})}},
       [](Sf2Builder&) {},
       [](Sf2Builder& b) {
         auto& gens = b.presets[4].zones[0].gens;
         gens.insert(gens.begin(), {kGenAttenuation, 5});
       }},
      {"a key range after another generator in an instrument", {{{0, 0}, keys({10})}},
       [&](Sf2Builder& b) { eraseZone(b.instruments[0].zones, 1); },
       [](Sf2Builder& b) {
         auto& gens = b.instruments[0].zones[0].gens;
         gens.insert(gens.begin(), {kGenAttenuation, 5});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sf2Builder font = fixture();
    c.font(font);
    Sf2Builder expected = font;
    c.expect(expected);
    PresetSet presets;
    for (const auto& [preset, ks] : c.keep) presets.insert(preset);
    const std::optional<std::string> cut = audio::cutPresetData(font.presetData(), c.keep);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, only(presets, expected).presetData());
    // Every key is the cut by presets alone.
    PresetKeys every;
    for (const auto& preset : presets) every[preset].set();
    EXPECT_EQ(audio::cutPresetData(font.presetData(), every), audio::cutPresetData(font.presetData(), presets));
  }
}

// A few drum notes bring in a few of the standard kit's samples.
TEST(PresetDataCut, AFewDrumNotesKeepAFewOfTheKitsSamples) {
  const char* font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "FluidR3 is not installed";
  const std::optional<SoundFontCut> whole = SoundFontCut::make(font, PresetSet{{128, 0}});
  const std::optional<SoundFontCut> few = SoundFontCut::make(font, PresetKeys{{{128, 0}, keys({36, 38, 42})}});
  ASSERT_TRUE(whole);
  ASSERT_TRUE(few);
  EXPECT_EQ(few->presetCount(), 1);
  // The kit lists 105 samples: more than ninety headers' worth of zones and
  // sample headers go.
  EXPECT_GT(whole->size() - few->size(), 90u * 46);
}

// Writes the body's list `id` size field.
void setListSize(std::string& body, const std::string& id, std::uint32_t size) {
  const std::size_t at = body.find(id);
  ASSERT_NE(at, std::string::npos);
  body.replace(at + 4, 4, Sf2Builder::u32(size));
}
// Overwrites a 16-bit field of record `record` (of `size` bytes) in list `id`.
void setField(std::string& body, const std::string& id, std::size_t size, std::size_t record, std::size_t at,
              std::uint16_t v) {
  const std::size_t list = body.find(id);
  ASSERT_NE(list, std::string::npos);
  body.replace(list + 8 + record * size + at, 2, Sf2Builder::u16(v));
}

TEST(PresetDataCut, RefusesPresetDataNotLaidOutAsSf2LaysItOut) {
  const std::string good = fixture().presetData();
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
  };
  const std::vector<Case> cases = {
      {"a list renamed", [](std::string& b) { b.replace(b.find("pbag"), 4, "pbax"); }},
      {"two lists swapped",
       [](std::string& b) {
         const std::size_t mod = b.find("pmod"), gen = b.find("pgen"), inst = b.find("inst");
         b = b.substr(0, mod) + b.substr(gen, inst - gen) + b.substr(mod, gen - mod) + b.substr(inst);
       }},
      {"a size no whole number of records", [](std::string& b) { setListSize(b, "phdr", 38 * 6 - 2); }},
      {"a size beyond the chunk", [](std::string& b) { setListSize(b, "shdr", 46 * 100); }},
      {"an empty list", [](std::string& b) { b.replace(b.find("pmod"), 18, "pmod" + Sf2Builder::u32(0)); }},
      {"a zone index beyond the zones", [](std::string& b) { setField(b, "phdr", 38, 2, 24, 60); }},
      {"zone indices running backwards", [](std::string& b) { setField(b, "phdr", 38, 3, 24, 1); }},
      {"the terminal header beyond the zones", [](std::string& b) { setField(b, "phdr", 38, 5, 24, 9); }},
      {"a generator index beyond the generators", [](std::string& b) { setField(b, "pbag", 4, 2, 0, 500); }},
      {"generator indices running backwards", [](std::string& b) { setField(b, "pbag", 4, 3, 0, 0); }},
      {"a modulator index beyond the modulators", [](std::string& b) { setField(b, "pbag", 4, 6, 2, 7); }},
      {"an instrument that does not exist", [](std::string& b) { setField(b, "pgen", 4, 1, 2, 4); }},
      {"instrument zones running backwards", [](std::string& b) { setField(b, "inst", 22, 2, 20, 1); }},
      {"an instrument generator index beyond", [](std::string& b) { setField(b, "ibag", 4, 1, 0, 400); }},
      {"a sample that does not exist", [](std::string& b) { setField(b, "igen", 4, 2, 2, 5); }},
      {"bytes after the sample headers", [](std::string& b) { b += "junk"; }},
  };
  for (const Case& c : cases) {
    std::string spoilt = good;
    c.spoil(spoilt);
    ASSERT_NE(spoilt, good) << c.what;
    EXPECT_FALSE(audio::cutPresetData(spoilt, {{0, 0}, {0, 48}})) << c.what;
    EXPECT_FALSE(audio::presetsIn(spoilt)) << c.what;
  }
}

TEST(PresetDataCut, TruncatedOrScrambledPresetDataNeverCutsWrongly) {
  const std::string good = fixture().presetData();
  const PresetSet keep{{0, 48}, {128, 0}};
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(audio::cutPresetData(good.substr(0, n), keep)) << n;
  // Any byte changed: either refused, or a cut that reads back as one of
  // the kept presets only, every index in it in range.
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (char v : {'\x00', '\x01', '\x7F', '\xFF'}) {
      std::string spoilt = good;
      spoilt[at] = v;
      // Cut by presets, and by a few keys of each (key ranges read from
      // the spoilt bytes).
      for (const std::optional<std::string>& cut :
           {audio::cutPresetData(spoilt, keep),
            audio::cutPresetData(spoilt, PresetKeys{{{0, 48}, keys({60})}, {{128, 0}, keys({36, 90})}})}) {
        if (!cut) continue;
        const std::optional<PresetSet> presets = audio::presetsIn(*cut);
        ASSERT_TRUE(presets) << at;
        for (const auto& p : *presets) EXPECT_TRUE(keep.count(p)) << at;
      }
    }
  }
}

// The bytes of a cut as FluidSynth reads them.
std::string readAll(const SoundFontCut& cut, const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  std::string out(cut.size(), '\0');
  const bool read = cut.read(fd, 0, out.data(), out.size());
  ::close(fd);
  return read ? out : std::string();
}

TEST(SoundFontCutFile, IsTheFileUpToThePresetDataThenTheCutPresetData) {
  DataFolder folder;
  const Sf2Builder b = fixture();
  const std::string whole = b.file();
  folder.writeBytes("fixture.sf2", whole);
  const auto path = folder.data() / "fixture.sf2";
  const PresetSet keep{{0, 0}, {128, 0}};
  const std::optional<SoundFontCut> cut = SoundFontCut::make(path.string(), keep);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->presetCount(), 2);

  const std::string expected = only(keep).file();
  ASSERT_LT(expected.size(), whole.size());
  EXPECT_EQ(cut->size(), expected.size());
  EXPECT_EQ(readAll(*cut, path), expected);
  // Everything before the preset data is the file's own but the RIFF size.
  const std::size_t pdta = whole.find("pdta") - 8;
  EXPECT_EQ(expected.substr(8, pdta - 8), whole.substr(8, pdta - 8));

  // Reads that start anywhere, span the seam or reach the end.
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (std::size_t at : {std::size_t{0}, std::size_t{3}, std::size_t{6}, pdta - 5, pdta, expected.size() - 7}) {
    std::string part(7, '\0');
    EXPECT_TRUE(cut->read(fd, at, part.data(), part.size())) << at;
    EXPECT_EQ(part, expected.substr(at, 7)) << at;
  }
  char past[4] = {};
  EXPECT_FALSE(cut->read(fd, expected.size(), past, 1));
  EXPECT_FALSE(cut->read(fd, expected.size() - 3, past, 4));
  ::close(fd);
}

TEST(SoundFontCutFile, FilesNotLaidOutAsExpectedAreNotCut) {
  DataFolder folder;
  const std::string good = fixture().file();
  const std::size_t pdta = good.find("pdta") - 8;
  std::vector<std::pair<std::string, std::string>> cases = {
      {"not RIFF", "RIFX" + good.substr(4)},
      {"no SoundFont", good.substr(0, 8) + "WAVE" + good.substr(12)},
      {"a RIFF size that is not the file's", good.substr(0, 4) + Sf2Builder::u32(static_cast<std::uint32_t>(good.size())) + good.substr(8)},
      {"a chunk after the preset data", Sf2Builder::chunk("RIFF", good.substr(8) + Sf2Builder::chunk("junk", "abcd"))},
      {"an empty file", ""},
      {"the header alone", good.substr(0, 12)},
  };
  // Cut short anywhere from the preset data's header on, the RIFF size
  // told as the shortened file's or left as it was.
  for (std::size_t n : {pdta + 4, pdta + 11, pdta + 40, good.size() - 1}) {
    cases.emplace_back("cut short at " + std::to_string(n), good.substr(0, n));
    cases.emplace_back("cut short at " + std::to_string(n) + ", sized",
                       "RIFF" + Sf2Builder::u32(static_cast<std::uint32_t>(n - 8)) + good.substr(8, n - 8));
  }
  for (const auto& [what, bytes] : cases) {
    folder.writeBytes("spoilt.sf2", bytes);
    EXPECT_FALSE(SoundFontCut::make((folder.data() / "spoilt.sf2").string(), {{0, 0}})) << what;
  }
  EXPECT_FALSE(SoundFontCut::make((folder.data() / "none.sf2").string(), {{0, 0}}));
  EXPECT_FALSE(SoundFontCut::make(folder.data().string(), {{0, 0}}));
}

// A piece that changes programs mid-piece, selects a bank variation, plays
// drums (changing the kit), and a second that plays before any program
// change and selects variations the font lacks (played by bank 0's program,
// or by the piano where bank 0 lacks it too). `partToDrums` sends the GS
// message that makes the second part a rhythm part.
std::string pieceOne(bool partToDrums) {
  SmfTrack t;
  t.sysex(0, kGsReset);
  if (partToDrums) t.sysex(0, std::string("\x41\x10\x42\x12\x40\x12\x15\x01\x18", 9));
  t.program(0, 0, 48).note(0, 0, 60, 100, 600).note(200, 0, 72, 90, 500);
  t.raw(0, std::string("\xB1\x00\x08", 3)).program(0, 1, 48).note(100, 1, 55, 110, 700);
  t.program(0, 9, 0).note(0, 9, 36, 120, 120).note(480, 9, 38, 120, 120);
  t.program(720, 0, 0).note(720, 0, 48, 100, 600);       // the piano, mid-piece
  t.program(900, 9, 16).note(900, 9, 40, 120, 200);      // another kit, missing: the standard one
  t.program(960, 1, 73).note(960, 1, 79, 100, 400);      // a program of bank 8 the font may lack
  t.note(1000, 2, 64, 100, 300);                         // no program change: the piano
  t.end(1920);
  return smf(0, 480, {t});
}

std::string pieceTwo() {
  SmfTrack t;
  t.raw(0, std::string("\xB0\x00\x10", 3)).program(0, 0, 32).note(0, 0, 40, 110, 900);  // bank 16: missing, bank 0's
  t.raw(0, std::string("\xB3\x00\x08", 3)).program(0, 3, 1).note(240, 3, 67, 100, 500);  // bank 8: bank 0's
  t.program(0, 4, 2).note(400, 4, 60, 90, 400);
  t.note(300, 9, 42, 110, 100).note(600, 9, 42, 110, 100);
  t.end(1440);
  return smf(0, 480, {t});
}

// Few keys, each preset the second piece used but with other keys (the cut
// made for that piece does not serve): two hi-hats on the drums; the piano
// low on one channel and high on another; mid-piece the first channel
// changes to the electric grand, at keys of its own (the piano's low keys
// come before, in force for either program at a seek); a missing variation
// of bank 8 at the keys' ends.
std::string pieceThree() {
  SmfTrack t;
  t.program(0, 0, 0).note(0, 0, 30, 100, 300).note(100, 0, 38, 80, 300);
  t.program(0, 1, 0).note(50, 1, 96, 100, 300).note(200, 1, 101, 60, 200);
  t.note(0, 9, 42, 110, 100).note(240, 9, 46, 100, 100).note(480, 9, 42, 70, 100);
  t.program(600, 0, 2).note(600, 0, 84, 100, 400).note(700, 0, 91, 50, 300);
  t.raw(0, std::string("\xB2\x00\x08", 3)).program(0, 2, 1).note(300, 2, 21, 100, 300).note(500, 2, 108, 90, 300);
  t.end(1440);
  return smf(0, 480, {t});
}

struct Rendered {
  std::vector<std::int16_t> one, two, three;
  int presetsOne = 0, presetsTwo = 0, presetsThree = 0;
};

// Plays the three pieces one after the other on one sequencer.
Rendered playBoth(const std::string& font, bool wholeFont, DataFolder& folder, bool partToDrums = false) {
  folder.writeBytes("one.mid", pieceOne(partToDrums));
  folder.writeBytes("two.mid", pieceTwo());
  folder.writeBytes("three.mid", pieceThree());
  audio::FluidSequencer seq(SequencerTalk::kRate, font, wholeFont);
  SequencerTalk talk(seq);
  Rendered r;
  for (const char* piece : {"one.mid", "two.mid", "three.mid"}) {
    EXPECT_EQ(talk.rc("open " + (folder.data() / piece).string() + " type sequencer alias midifile"), 0);
    EXPECT_TRUE(seq.waitReady());
    EXPECT_EQ(talk.rc("play midifile"), 0);
    auto out = talk.render(3500);
    EXPECT_EQ(talk.ask("mode"), "stopped");  // played to its end
    EXPECT_EQ(talk.rc("close midifile"), 0);
    (piece[1] == 'n' ? r.one : piece[1] == 'w' ? r.two : r.three) = std::move(out);
    (piece[1] == 'n' ? r.presetsOne : piece[1] == 'w' ? r.presetsTwo : r.presetsThree) = seq.fontPresets();
  }
  return r;
}

// Returns how many presets the whole font holds.
int expectSameSound(const std::string& font, bool partToDrums = false) {
  DataFolder folder;
  const Rendered whole = playBoth(font, true, folder, partToDrums);
  const Rendered cut = playBoth(font, false, folder, partToDrums);
  EXPECT_EQ(whole.presetsTwo, whole.presetsOne);
  // The cut is in use, and smaller than the font.
  EXPECT_GT(cut.presetsOne, 0);
  EXPECT_GT(cut.presetsTwo, 0);
  EXPECT_LT(cut.presetsOne, whole.presetsOne);
  EXPECT_LT(cut.presetsTwo, whole.presetsOne);
  EXPECT_GT(cut.presetsThree, 0);
  EXPECT_LT(cut.presetsThree, whole.presetsOne);
  EXPECT_GT(SequencerTalk::peak(whole.one), 1000);
  EXPECT_GT(SequencerTalk::peak(whole.two), 1000);
  EXPECT_GT(SequencerTalk::peak(whole.three), 1000);
  EXPECT_TRUE(whole.one == cut.one) << "the first piece sounds different with the cut";
  EXPECT_TRUE(whole.two == cut.two) << "the second piece sounds different with the cut";
  EXPECT_TRUE(whole.three == cut.three) << "the third piece sounds different with the cut";
  return whole.presetsOne;
}

TEST(SoundFontCutSound, TheFixtureSoundsTheSameCut) {
  DataFolder folder;
  folder.writeBytes("fixture.sf2", fixture().file());
  EXPECT_EQ(expectSameSound((folder.data() / "fixture.sf2").string()), 6);
}

TEST(SoundFontCutSound, InstalledFontsSoundTheSameCut) {
  int tried = 0;
  for (const char* font : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    if (!std::filesystem::exists(font)) continue;
    ++tried;
    SCOPED_TRACE(font);
    EXPECT_GT(expectSameSound(font), 100);
    expectSameSound(font, true);
  }
  if (!tried) GTEST_SKIP() << "neither FluidR3 nor TimGM6mb is installed";
}

TEST(SoundFontCutSound, AFontThatCannotBeCutIsLoadedWhole) {
  DataFolder folder;
  // FluidSynth reads past a chunk after the preset data; the cut does not.
  const std::string bytes =
      Sf2Builder::chunk("RIFF", fixture().file().substr(8) + Sf2Builder::chunk("junk", "abcd"));
  folder.writeBytes("odd.sf2", bytes);
  const std::string font = (folder.data() / "odd.sf2").string();
  ASSERT_FALSE(SoundFontCut::make(font, {{0, 0}}));
  const Rendered whole = playBoth(font, true, folder);
  const Rendered fallen = playBoth(font, false, folder);
  EXPECT_EQ(fallen.presetsOne, 6);
  EXPECT_EQ(fallen.presetsTwo, 6);
  EXPECT_GT(SequencerTalk::peak(fallen.one), 1000);
  EXPECT_TRUE(whole.one == fallen.one);
  EXPECT_TRUE(whole.two == fallen.two);
  EXPECT_TRUE(whole.three == fallen.three);
}

}  // namespace
}  // namespace tova::test
