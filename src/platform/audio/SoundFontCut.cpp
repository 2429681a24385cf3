#include "platform/audio/SoundFontCut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace tova::audio {

namespace {

// The lists of the preset data chunk, in the order SF2 requires, with the
// size of one record of each.
constexpr std::array<std::pair<std::string_view, std::size_t>, 9> kLists{{
    {"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
    {"ibag", 4}, {"imod", 10}, {"igen", 4}, {"shdr", 46},
}};
enum List { kPhdr, kPbag, kPmod, kPgen, kInst };
constexpr unsigned kInstrumentGenerator = 41;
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

// The preset data chunk's lists, checked for their layout and for every
// index the presets' side holds: each runs forwards and stays in range.
struct PresetData {
  std::array<Records, 9> lists;
  std::size_t instrumentsAt = 0;  // where the "inst" list's header starts in the body

  static std::optional<PresetData> read(std::string_view body) {
    PresetData d;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kLists.size(); ++i) {
      if (body.size() - pos < 8 || body.substr(pos, 4) != kLists[i].first) return std::nullopt;
      const std::uint32_t size = u32(body, pos + 4);
      if (size > body.size() - pos - 8 || size % kLists[i].second != 0 || size == 0) return std::nullopt;
      if (i == kInst) d.instrumentsAt = pos;
      d.lists[i] = Records{body.substr(pos + 8, size), kLists[i].second};
      pos += 8 + size;
    }
    if (pos != body.size()) return std::nullopt;
    return d.indicesHold() ? std::optional<PresetData>(d) : std::nullopt;
  }

  std::size_t presets() const { return lists[kPhdr].count() - 1; }
  unsigned bagOf(std::size_t preset) const { return u16(lists[kPhdr].at(preset), 24); }
  std::pair<int, int> presetKey(std::size_t preset) const {
    const std::string_view h = lists[kPhdr].at(preset);
    return {static_cast<int>(u16(h, 22)), static_cast<int>(u16(h, 20))};
  }
  unsigned genOf(std::size_t bag) const { return u16(lists[kPbag].at(bag), 0); }
  unsigned modOf(std::size_t bag) const { return u16(lists[kPbag].at(bag), 2); }

 private:
  bool indicesHold() const {
    const std::size_t bags = lists[kPbag].count(), gens = lists[kPgen].count(), mods = lists[kPmod].count();
    for (std::size_t p = 0; p < presets(); ++p)
      if (bagOf(p) > bagOf(p + 1)) return false;
    if (bagOf(presets()) > bags - 1) return false;
    for (std::size_t b = 0; b + 1 < bags; ++b)
      if (genOf(b) > genOf(b + 1) || modOf(b) > modOf(b + 1)) return false;
    if (genOf(bags - 1) > gens - 1 || modOf(bags - 1) > mods - 1) return false;
    // The instruments the presets' zones name exist (the terminal one is none).
    const std::size_t instruments = lists[kInst].count() - 1;
    for (std::size_t g = 0; g + 1 < gens; ++g) {
      const std::string_view gen = lists[kPgen].at(g);
      if (u16(gen, 0) == kInstrumentGenerator && u16(gen, 2) >= instruments) return false;
    }
    return true;
  }
};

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
  for (std::size_t p = 0; p < d->presets(); ++p) all.insert(d->presetKey(p));
  return all;
}

std::optional<std::string> cutPresetData(std::string_view pdta, const PresetSet& keep) {
  const std::optional<PresetData> d = PresetData::read(pdta);
  if (!d) return std::nullopt;
  const Records& pbag = d->lists[kPbag];
  const Records& pmod = d->lists[kPmod];
  const Records& pgen = d->lists[kPgen];
  std::string headers, bags, mods, gens;
  for (std::size_t p = 0; p < d->presets(); ++p) {
    if (!keep.count(d->presetKey(p))) continue;
    std::string header(d->lists[kPhdr].at(p));
    putU16(header, 24, static_cast<unsigned>(bags.size() / pbag.size));
    headers += header;
    for (unsigned b = d->bagOf(p); b < d->bagOf(p + 1); ++b) {
      std::string bag(pbag.at(b));
      putU16(bag, 0, static_cast<unsigned>(gens.size() / pgen.size));
      putU16(bag, 2, static_cast<unsigned>(mods.size() / pmod.size));
      bags += bag;
      for (unsigned g = d->genOf(b); g < d->genOf(b + 1); ++g) gens += pgen.at(g);
      for (unsigned m = d->modOf(b); m < d->modOf(b + 1); ++m) mods += pmod.at(m);
    }
  }
  // The terminal records close each list: the last header ("EOP") and the
  // last zone point one past the records kept.
  std::string eop(d->lists[kPhdr].at(d->presets()));
  putU16(eop, 24, static_cast<unsigned>(bags.size() / pbag.size));
  headers += eop;
  std::string lastBag(pbag.at(pbag.count() - 1));
  putU16(lastBag, 0, static_cast<unsigned>(gens.size() / pgen.size));
  putU16(lastBag, 2, static_cast<unsigned>(mods.size() / pmod.size));
  bags += lastBag;
  mods += pmod.at(pmod.count() - 1);
  gens += pgen.at(pgen.count() - 1);
  return subchunk("phdr", headers) + subchunk("pbag", bags) + subchunk("pmod", mods) + subchunk("pgen", gens) +
         std::string(pdta.substr(d->instrumentsAt));
}

std::optional<SoundFontCut> SoundFontCut::make(const std::string& path, const PresetSet& keep) {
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
