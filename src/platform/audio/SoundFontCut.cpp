#include "platform/audio/SoundFontCut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace tova::audio {

namespace {

// The lists of the preset data chunk, in the order SF2 requires, with the
// size of one record of each.
constexpr std::array<std::pair<std::string_view, std::size_t>, 9> kLists{{
    {"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
    {"ibag", 4}, {"imod", 10}, {"igen", 4}, {"shdr", 46},
}};
enum List { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr };
constexpr unsigned kInstrumentGenerator = 41;
constexpr unsigned kSampleGenerator = 53;
constexpr unsigned kKeyRangeGenerator = 43;
// A preset data chunk beyond this is no SoundFont's (FluidR3's is 200 KB).
constexpr std::uint64_t kMaxPresetData = 64u << 20;

unsigned u16(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t u32(std::string_view s, std::size_t at) {
  return u16(s, at) | static_cast<std::uint32_t>(u16(s, at + 2)) << 16;
}
void putU16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
std::string le32(std::uint32_t v) {
  std::string out(4, '\0');
  putU16(out, 0, v & 0xFFFF);
  putU16(out, 2, v >> 16);
  return out;
}

// The records of one list, its terminal record last.
struct Records {
  std::string_view bytes;
  std::size_t size = 0;
  std::size_t count() const { return bytes.size() / size; }
  std::string_view at(std::size_t i) const { return bytes.substr(i * size, size); }
};

// Presets and instruments are laid out alike: headers, each owning a run of
// zones ("bags"), each zone a run of generators and of modulators; a zone's
// generator `link` names what it plays (an instrument, a sample).
struct Level {
  Records headers, bags, mods, gens;
  std::size_t bagField = 0;  // where a header holds its first zone
  unsigned link = 0;

  std::size_t count() const { return headers.count() - 1; }
  unsigned bagOf(std::size_t h) const { return u16(headers.at(h), bagField); }
  unsigned genOf(std::size_t b) const { return u16(bags.at(b), 0); }
  unsigned modOf(std::size_t b) const { return u16(bags.at(b), 2); }

  // Every index runs forwards and stays in range; every link names one of
  // `targets` things.
  bool indicesHold(std::size_t targets) const {
    const std::size_t nBags = bags.count(), nGens = gens.count(), nMods = mods.count();
    for (std::size_t h = 0; h < count(); ++h)
      if (bagOf(h) > bagOf(h + 1)) return false;
    if (bagOf(count()) > nBags - 1) return false;
    for (std::size_t b = 0; b + 1 < nBags; ++b)
      if (genOf(b) > genOf(b + 1) || modOf(b) > modOf(b + 1)) return false;
    if (genOf(nBags - 1) > nGens - 1 || modOf(nBags - 1) > nMods - 1) return false;
    for (std::size_t g = 0; g + 1 < nGens; ++g) {
      const std::string_view gen = gens.at(g);
      if (u16(gen, 0) == link && u16(gen, 2) >= targets) return false;
    }
    return true;
  }

  // The keys that select zone `b`. FluidSynth honours a key range only as
  // a zone's first generator (as SF2 requires) and ignores one anywhere
  // else, so a zone without it is open to every key.
  Keys keysOf(unsigned b) const {
    Keys keys;
    if (genOf(b) == genOf(b + 1) || u16(gens.at(genOf(b)), 0) != kKeyRangeGenerator) return keys.set();
    const std::string_view gen = gens.at(genOf(b));
    const unsigned lo = static_cast<unsigned char>(gen[2]), hi = static_cast<unsigned char>(gen[3]);
    for (unsigned k = lo; k <= hi && k < 128; ++k) keys.set(k);
    return keys;
  }
  // What zone `b` links to (nothing: a global zone).
  std::vector<unsigned> linksOf(unsigned b) const {
    std::vector<unsigned> linked;
    for (unsigned g = genOf(b); g < genOf(b + 1); ++g)
      if (u16(gens.at(g), 0) == link) linked.push_back(u16(gens.at(g), 2));
    return linked;
  }
  // The zones of the headers `kept` that the keys each is played with
  // (`keysOf(h)`) can select; zones that link to nothing (global ones)
  // always. Marked by zone, with the keys that reach each linked thing.
  template <typename KeysOfHeader>
  std::vector<bool> zonesPlayed(const std::vector<std::size_t>& kept, KeysOfHeader keysOfHeader,
                                std::map<unsigned, Keys>& reach) const {
    std::vector<bool> played(bags.count(), false);
    for (std::size_t h : kept) {
      const Keys keys = keysOfHeader(h);
      for (unsigned b = bagOf(h); b < bagOf(h + 1); ++b) {
        const std::vector<unsigned> linked = linksOf(b);
        const Keys selecting = keys & keysOf(b);
        if (!linked.empty() && selecting.none()) continue;
        played[b] = true;
        for (unsigned l : linked) reach[l] |= selecting;
      }
    }
    return played;
  }
  // The headers `kept` (ascending) with their zones, generators and
  // modulators, renumbered, each list closed by its terminal record; links
  // renumbered through `renumber` (old index to new).
  struct Cut {
    std::string headers, bags, mods, gens;
  };
  // Only the zones `played` marks are kept.
  Cut cut(const std::vector<std::size_t>& kept, const std::vector<unsigned>& renumber,
          const std::vector<bool>& played) const {
    Cut c;
    auto closeZones = [&](std::string bag) {
      putU16(bag, 0, static_cast<unsigned>(c.gens.size() / gens.size));
      putU16(bag, 2, static_cast<unsigned>(c.mods.size() / mods.size));
      c.bags += bag;
    };
    auto keepHeader = [&](std::string header) {
      putU16(header, bagField, static_cast<unsigned>(c.bags.size() / bags.size));
      c.headers += header;
    };
    for (std::size_t h : kept) {
      keepHeader(std::string(headers.at(h)));
      for (unsigned b = bagOf(h); b < bagOf(h + 1); ++b) {
        if (!played[b]) continue;
        closeZones(std::string(bags.at(b)));
        for (unsigned g = genOf(b); g < genOf(b + 1); ++g) {
          std::string gen(gens.at(g));
          if (u16(gen, 0) == link) putU16(gen, 2, renumber[u16(gen, 2)]);
          c.gens += gen;
        }
        for (unsigned m = modOf(b); m < modOf(b + 1); ++m) c.mods += mods.at(m);
      }
    }
    keepHeader(std::string(headers.at(count())));
    closeZones(std::string(bags.at(bags.count() - 1)));
    c.mods += mods.at(mods.count() - 1);
    c.gens += gens.at(gens.count() - 1);
    return c;
  }
};

// The preset data chunk's lists, checked for their layout and for every
// index they hold.
struct PresetData {
  Level presets, instruments;
  Records samples;

  static std::optional<PresetData> read(std::string_view body) {
    std::array<Records, 9> lists;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kLists.size(); ++i) {
      if (body.size() - pos < 8 || body.substr(pos, 4) != kLists[i].first) return std::nullopt;
      const std::uint32_t size = u32(body, pos + 4);
      if (size > body.size() - pos - 8 || size % kLists[i].second != 0 || size == 0) return std::nullopt;
      lists[i] = Records{body.substr(pos + 8, size), kLists[i].second};
      pos += 8 + size;
    }
    if (pos != body.size()) return std::nullopt;
    PresetData d{Level{lists[kPhdr], lists[kPbag], lists[kPmod], lists[kPgen], 24, kInstrumentGenerator},
                 Level{lists[kInst], lists[kIbag], lists[kImod], lists[kIgen], 20, kSampleGenerator}, lists[kShdr]};
    if (!d.presets.indicesHold(d.instruments.count()) || !d.instruments.indicesHold(d.samples.count() - 1))
      return std::nullopt;
    return d;
  }

  std::pair<int, int> presetKey(std::size_t preset) const {
    const std::string_view h = presets.headers.at(preset);
    return {static_cast<int>(u16(h, 22)), static_cast<int>(u16(h, 20))};
  }
};

// Old indices to new for the kept ones, in their order.
std::vector<unsigned> renumbering(const std::set<unsigned>& kept, std::size_t of) {
  std::vector<unsigned> out(of, 0);
  unsigned next = 0;
  for (unsigned k : kept) out[k] = next++;
  return out;
}

std::string subchunk(std::string_view id, const std::string& records) {
  return std::string(id) + le32(static_cast<std::uint32_t>(records.size())) + records;
}

}  // namespace

bool readFileAt(int fd, std::uint64_t pos, char* out, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    pos += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<PresetSet> presetsIn(std::string_view pdta) {
  const std::optional<PresetData> d = PresetData::read(pdta);
  if (!d) return std::nullopt;
  PresetSet all;
  for (std::size_t p = 0; p < d->presets.count(); ++p) all.insert(d->presetKey(p));
  return all;
}

std::optional<std::string> cutPresetData(std::string_view pdta, const PresetSet& keep) {
  return cutPresetData(pdta, everyKey(keep));
}

PresetKeys everyKey(const PresetSet& presets) {
  PresetKeys all;
  for (const auto& preset : presets) all[preset].set();
  return all;
}

std::optional<std::string> cutPresetData(std::string_view pdta, const PresetKeys& keep) {
  const std::optional<PresetData> d = PresetData::read(pdta);
  if (!d) return std::nullopt;
  // The kept presets with the zones their keys can select, the instruments
  // those play with the zones the keys reaching them can select, the samples
  // those play (a stereo sample with its other side); each list in its own
  // order.
  std::vector<std::size_t> presets;
  for (std::size_t p = 0; p < d->presets.count(); ++p)
    if (keep.count(d->presetKey(p))) presets.push_back(p);
  std::map<unsigned, Keys> instrumentKeys;
  const std::vector<bool> presetZones =
      d->presets.zonesPlayed(presets, [&](std::size_t p) { return keep.at(d->presetKey(p)); }, instrumentKeys);
  std::set<unsigned> instrumentSet;
  for (const auto& [instrument, keys] : instrumentKeys) instrumentSet.insert(instrument);
  const std::vector<std::size_t> instruments(instrumentSet.begin(), instrumentSet.end());
  std::map<unsigned, Keys> sampleKeys;
  const std::vector<bool> instrumentZones = d->instruments.zonesPlayed(
      instruments, [&](std::size_t i) { return instrumentKeys.at(static_cast<unsigned>(i)); }, sampleKeys);
  std::set<unsigned> samples;
  for (const auto& [sample, keys] : sampleKeys) samples.insert(sample);
  const std::size_t sampleCount = d->samples.count() - 1;
  auto linkOf = [&](unsigned s) -> std::optional<unsigned> {
    const std::string_view h = d->samples.at(s);
    const unsigned type = u16(h, 44), link = u16(h, 42);
    if ((type & 0x0E) == 0 || link >= sampleCount) return std::nullopt;  // mono, or linked to none
    return link;
  };
  for (unsigned s : std::set<unsigned>(samples))
    if (std::optional<unsigned> other = linkOf(s)) samples.insert(*other);

  const Level::Cut p = d->presets.cut(presets, renumbering(instrumentSet, d->instruments.count()), presetZones);
  const std::vector<unsigned> sampleNumbers = renumbering(samples, sampleCount);
  const Level::Cut i = d->instruments.cut(instruments, sampleNumbers, instrumentZones);
  std::string headers;
  for (unsigned s : samples) {
    std::string h(d->samples.at(s));
    const std::optional<unsigned> other = linkOf(s);
    putU16(h, 42, other ? sampleNumbers[*other] : 0);
    headers += h;
  }
  headers += d->samples.at(sampleCount);
  return subchunk("phdr", p.headers) + subchunk("pbag", p.bags) + subchunk("pmod", p.mods) +
         subchunk("pgen", p.gens) + subchunk("inst", i.headers) + subchunk("ibag", i.bags) +
         subchunk("imod", i.mods) + subchunk("igen", i.gens) + subchunk("shdr", headers);
}

std::optional<SoundFontCut> SoundFontCut::make(const std::string& path, const PresetSet& keep) {
  return make(path, everyKey(keep));
}

std::optional<SoundFontCut> SoundFontCut::make(const std::string& path, const PresetKeys& keep) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);

  // RIFF, its size (the whole file after these 8 bytes), sfbk; then the
  // lists, the preset data the last of them.
  char head[12];
  if (fileSize < 12 || !readFileAt(fd, 0, head, 12)) return std::nullopt;
  const std::string_view h(head, 12);
  if (h.substr(0, 4) != "RIFF" || h.substr(8, 4) != "sfbk" || u32(h, 4) + std::uint64_t{8} != fileSize)
    return std::nullopt;
  std::uint64_t pos = 12;
  std::optional<std::uint64_t> pdtaAt;
  for (int chunks = 0; pos + 12 <= fileSize && chunks < 64; ++chunks) {
    if (!readFileAt(fd, pos, head, 12)) return std::nullopt;
    const std::uint64_t size = u32(h, 4);
    if (h.substr(0, 4) == "LIST" && h.substr(8, 4) == "pdta") {
      if (pos + 8 + size != fileSize) return std::nullopt;
      pdtaAt = pos;
      break;
    }
    pos += 8 + size + (size & 1);
  }
  if (!pdtaAt) return std::nullopt;
  const std::uint64_t bodySize = fileSize - *pdtaAt - 12;
  if (bodySize > kMaxPresetData) return std::nullopt;
  std::string body(bodySize, '\0');
  if (!readFileAt(fd, *pdtaAt + 12, body.data(), body.size())) return std::nullopt;

  std::optional<std::string> cutBody = cutPresetData(body, keep);
  if (!cutBody) return std::nullopt;
  SoundFontCut cut;
  cut.path_ = path;
  cut.pdtaAt_ = *pdtaAt;
  cut.presets_ = static_cast<int>(u32(*cutBody, 4) / 38) - 1;
  cut.list_ = "LIST" + le32(static_cast<std::uint32_t>(cutBody->size() + 4)) + "pdta" + *cutBody;
  cut.riffSize_ = le32(static_cast<std::uint32_t>(cut.size() - 8));
  return cut;
}

bool SoundFontCut::read(int fd, std::uint64_t pos, char* out, std::size_t n) const {
  if (pos > size() || n > size() - pos) return false;
  if (pos < pdtaAt_) {
    const std::size_t fromFile = static_cast<std::size_t>(std::min<std::uint64_t>(n, pdtaAt_ - pos));
    if (!readFileAt(fd, pos, out, fromFile)) return false;
    // The RIFF header's size is the cut's.
    for (std::uint64_t i = 4; i < 8; ++i)
      if (i >= pos && i < pos + fromFile) out[i - pos] = riffSize_[i - 4];
    pos += fromFile;
    out += fromFile;
    n -= fromFile;
  }
  if (n > 0) std::memcpy(out, list_.data() + (pos - pdtaAt_), n);
  return true;
}

}  // namespace tova::audio
