#pragma once
// A SoundFont cut down to the presets a piece can use. FluidSynth keeps every
// zone of every preset it loads in memory, a full generator table each (some
// two kilobytes), so a General MIDI font of two hundred presets costs over ten
// megabytes before a single sample is read, though a piece plays a handful.
//
// The cut is the same SF2 file with only its preset data rewritten: the
// header, the INFO list and the sample chunk stay where they are and are read
// from the file itself, so every sample lies at its own offset and is read
// only when an instrument that plays it is brought in. The preset data
// ("pdta", the last chunk of the file) keeps the kept presets, the
// instruments they play and the headers of the samples those play (a stereo
// sample's other side too), each with its zones, generators and modulators,
// renumbered, every list closed by its terminal record as SF2 requires.
// Each preset may be kept for some keys only (those the piece plays while it
// is in force): then the zones no such key selects are left out, at both
// levels, and with them the samples only those play. FluidSynth reads the
// samples of every zone of a preset it brings in, so a drum kit of a hundred
// samples costs a few when the piece plays a few of its notes. (The
// instruments and samples a font lists are parsed whole when it loads, and
// the samples' headers kept, even those no preset plays.)
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tova::audio {

using PresetSet = std::set<std::pair<int, int>>;  // bank, program
using Keys = std::bitset<128>;                     // MIDI keys
using PresetKeys = std::map<std::pair<int, int>, Keys>;

// Every preset of `presets` with every key.
PresetKeys everyKey(const PresetSet& presets);

// The body of a preset data chunk (what follows "LIST", its size and "pdta")
// with only the presets in `keep` and what they play; nothing when the chunk
// is not laid out
// as SF2 lays it out (a list missing or out of order, a size that is no
// whole number of records, an index out of range or running backwards).
std::optional<std::string> cutPresetData(std::string_view pdta, const PresetSet& keep);
// The same with each kept preset's zones (and its instruments' zones) cut to
// those its keys can select by their key ranges; zones that play nothing
// (global ones) stay, and so do the velocity layers of the keys.
std::optional<std::string> cutPresetData(std::string_view pdta, const PresetKeys& keep);

// The presets a preset data chunk holds (the same checks).
std::optional<PresetSet> presetsIn(std::string_view pdta);

// Reads exactly `n` bytes at `pos` of an open file; false when it cannot.
bool readFileAt(int fd, std::uint64_t pos, char* out, std::size_t n);

class SoundFontCut {
 public:
  // Reads the file's layout and preset data and cuts them to `keep`; nothing
  // when the file is no SF2 laid out as expected (then the font is loaded
  // whole).
  static std::optional<SoundFontCut> make(const std::string& path, const PresetSet& keep);
  static std::optional<SoundFontCut> make(const std::string& path, const PresetKeys& keep);

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return pdtaAt_ + list_.size(); }
  // The presets the cut holds, as many times as the font lists them.
  int presetCount() const { return presets_; }
  // Copies `n` bytes from `pos` of the cut into `out`, those before the
  // preset data read from `fd` (the font's own file). False when they lie
  // beyond the end or the file cannot be read.
  bool read(int fd, std::uint64_t pos, char* out, std::size_t n) const;

 private:
  std::string path_;
  std::uint64_t pdtaAt_ = 0;  // where the preset data list starts, in both files
  std::string riffSize_;      // the RIFF header's size field for the cut, 4 bytes
  std::string list_;          // the cut preset data list: "LIST", size, "pdta", body
  int presets_ = 0;
};

}  // namespace tova::audio
