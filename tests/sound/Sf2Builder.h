#pragma once
// Small SF2 SoundFonts for the sound tests, written list by list: presets
// and instruments of zones (generators, modulators), looping mono samples.
// Every list ends in its terminal record, as SF2 requires.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tova::test {

struct Sf2Zone {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> gens;  // operator, amount
  std::vector<std::string> mods;                              // 10-byte records
};

struct Sf2Preset {
  std::string name;
  int bank = 0;
  int program = 0;
  std::vector<Sf2Zone> zones;
};

struct Sf2Instrument {
  std::string name;
  std::vector<Sf2Zone> zones;
};

// Generator operators the fixtures use.
enum : std::uint16_t { kGenAttenuation = 48, kGenInstrument = 41, kGenKeyRange = 43, kGenSampleModes = 54,
                       kGenSampleId = 53 };

class Sf2Builder {
 public:
  std::vector<Sf2Preset> presets;
  std::vector<Sf2Instrument> instruments;
  std::vector<std::vector<std::int16_t>> samples;  // each one period, looped whole
  // The samples given headers, by index, in this order (unset: all); the
  // sample data holds them all.
  std::optional<std::vector<int>> sampleHeaders;
  // Stereo pairs: a left sample's index to its right one's (mono otherwise).
  std::map<int, int> stereo;

  // A preset zone playing instrument `inst`; an instrument zone playing
  // sample `sample` on a loop.
  static Sf2Zone presetZone(int inst, std::vector<std::pair<std::uint16_t, std::uint16_t>> before = {}) {
    before.emplace_back(kGenInstrument, static_cast<std::uint16_t>(inst));
    return Sf2Zone{std::move(before), {}};
  }
  static Sf2Zone instrumentZone(int sample, std::vector<std::pair<std::uint16_t, std::uint16_t>> before = {}) {
    before.emplace_back(kGenSampleModes, 1);
    before.emplace_back(kGenSampleId, static_cast<std::uint16_t>(sample));
    return Sf2Zone{std::move(before), {}};
  }
  static std::string modulator(std::uint16_t src, std::uint16_t dest, std::int16_t amount) {
    return u16(src) + u16(dest) + u16(static_cast<std::uint16_t>(amount)) + u16(0) + u16(0);
  }
  // One period of a wave of `period` frames, harmonics as given.
  static std::vector<std::int16_t> wave(int period, std::vector<double> harmonics) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(period));
    for (int i = 0; i < period; ++i) {
      double v = 0;
      for (std::size_t h = 0; h < harmonics.size(); ++h)
        v += harmonics[h] * std::sin(2 * M_PI * static_cast<double>(h + 1) * i / period);
      out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 12000);
    }
    return out;
  }

  // The body of the preset data chunk (after "LIST", its size and "pdta").
  std::string presetData() const {
    std::string phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    std::size_t bags = 0, gens = 0, mods = 0;
    for (const Sf2Preset& p : presets) {
      phdr += name20(p.name) + u16(static_cast<std::uint16_t>(p.program)) + u16(static_cast<std::uint16_t>(p.bank)) +
              u16(static_cast<std::uint16_t>(bags)) + u32(0) + u32(0) + u32(0);
      zones(p.zones, pbag, pgen, pmod, bags, gens, mods);
    }
    phdr += name20("EOP") + u16(0) + u16(0) + u16(static_cast<std::uint16_t>(bags)) + u32(0) + u32(0) + u32(0);
    pbag += u16(static_cast<std::uint16_t>(gens)) + u16(static_cast<std::uint16_t>(mods));
    pmod += std::string(10, '\0');
    pgen += std::string(4, '\0');
    bags = gens = mods = 0;
    for (const Sf2Instrument& i : instruments) {
      inst += name20(i.name) + u16(static_cast<std::uint16_t>(bags));
      zones(i.zones, ibag, igen, imod, bags, gens, mods);
    }
    inst += name20("EOI") + u16(static_cast<std::uint16_t>(bags));
    ibag += u16(static_cast<std::uint16_t>(gens)) + u16(static_cast<std::uint16_t>(mods));
    imod += std::string(10, '\0');
    igen += std::string(4, '\0');
    std::vector<std::uint32_t> at{0};
    for (const auto& s : samples) at.push_back(at.back() + static_cast<std::uint32_t>(s.size()) + 46);
    std::vector<int> headed;
    for (std::size_t s = 0; s < samples.size(); ++s) headed.push_back(static_cast<int>(s));
    if (sampleHeaders) headed = *sampleHeaders;
    auto headerOf = [&](int s) {
      return static_cast<std::uint16_t>(std::find(headed.begin(), headed.end(), s) - headed.begin());
    };
    for (int s : headed) {
      const std::uint32_t from = at[static_cast<std::size_t>(s)];
      const auto to = from + static_cast<std::uint32_t>(samples[static_cast<std::size_t>(s)].size());
      // SF2 sample types: 1 mono, 2 right, 4 left; the link names the other side.
      std::uint16_t type = 1, link = 0;
      for (auto [left, right] : stereo) {
        if (s == left) type = 4, link = headerOf(right);
        if (s == right) type = 2, link = headerOf(left);
      }
      shdr += name20("sample" + std::to_string(s)) + u32(from) + u32(to) + u32(from) + u32(to) + u32(44100) +
              std::string(1, '\x3C') + std::string(1, '\0') + u16(link) + u16(type);
    }
    shdr += name20("EOS") + std::string(26, '\0');
    return chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod) + chunk("pgen", pgen) +
           chunk("inst", inst) + chunk("ibag", ibag) + chunk("imod", imod) + chunk("igen", igen) + chunk("shdr", shdr);
  }

  // The whole file; `afterPresets` is a chunk put after the preset data.
  std::string file(const std::string& afterPresets = {}) const {
    std::string smpl;
    for (const auto& s : samples) {
      for (std::int16_t v : s) smpl += u16(static_cast<std::uint16_t>(v));
      smpl += std::string(46 * 2, '\0');
    }
    const std::string info = "INFO" + chunk("ifil", u16(2) + u16(1)) + chunk("isng", std::string("EMU8000\0", 8)) +
                             chunk("INAM", std::string("Fixture\0", 8));
    const std::string body = "sfbk" + chunk("LIST", info) + chunk("LIST", "sdta" + chunk("smpl", smpl)) +
                             chunk("LIST", "pdta" + presetData()) + afterPresets;
    return chunk("RIFF", body);
  }

  static std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
  static std::string u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v & 0xFFFF)) + u16(static_cast<std::uint16_t>(v >> 16));
  }
  static std::string chunk(const std::string& id, const std::string& body) {
    return id + u32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
  }

 private:
  static std::string name20(const std::string& name) {
    std::string out = name.substr(0, 19);
    out.resize(20, '\0');
    return out;
  }
  static void zones(const std::vector<Sf2Zone>& zs, std::string& bag, std::string& gen, std::string& mod,
                    std::size_t& bags, std::size_t& gens, std::size_t& mods) {
    for (const Sf2Zone& z : zs) {
      bag += u16(static_cast<std::uint16_t>(gens)) + u16(static_cast<std::uint16_t>(mods));
      for (auto [op, amount] : z.gens) gen += u16(op) + u16(amount);
      for (const std::string& m : z.mods) mod += m;
      gens += z.gens.size();
      mods += z.mods.size();
      ++bags;
    }
  }
};

}  // namespace tova::test
