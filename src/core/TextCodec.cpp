#include "core/TextCodec.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tova {

namespace {
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// The converter of one direction, opened at its first use on this thread and
// kept, in its initial state. Opening one loads the code page's conversion
// module and closing the last one unloads it again, which costs far more than
// converting a line.
iconv_t converter(const char* to, const char* from) {
  struct Kept {
    Kept(const char* t, const char* f) : to(t), from(f), cv(t, f) {}
    std::string to, from;
    Iconv cv;
  };
  thread_local std::vector<std::unique_ptr<Kept>> kept;
  for (const auto& k : kept) {
    if (k->to != to || k->from != from) continue;
    iconv(k->cv.get(), nullptr, nullptr, nullptr, nullptr);
    return k->cv.get();
  }
  kept.push_back(std::make_unique<Kept>(to, from));
  return kept.back()->cv.get();
}

// Convert, replacing each unconvertible input unit (of `unit` bytes) with
// `replacement` bytes in the output encoding.
std::string convert(const char* to, const char* from, std::string_view in, std::size_t unit,
                    std::string_view replacement) {
  iconv_t cv = converter(to, from);
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* inp = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outp = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    std::size_t r = iconv(cv, &inp, &inLeft, &outp, &outLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = static_cast<std::size_t>(outp - out.data());
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL (a cut-off sequence at the end): replace one unit.
    std::size_t skip = std::min(unit, inLeft);
    inp += skip;
    inLeft -= skip;
    if (outLeft < replacement.size()) {
      std::size_t used = static_cast<std::size_t>(outp - out.data());
      out.resize(out.size() * 2 + replacement.size());
      outp = out.data() + used;
      outLeft = out.size() - used;
    }
    for (char c : replacement) *outp++ = c;
    outLeft -= replacement.size();
    iconv(cv, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<std::size_t>(outp - out.data()));
  return out;
}

std::u16string fromUtf16Le(const std::string& bytes) {
  std::u16string s(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return s;
}
std::string toUtf16Le(std::u16string_view s) {
  std::string bytes(s.size() * 2, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) {
    bytes[2 * i] = static_cast<char>(s[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return bytes;
}
}  // namespace

std::u16string decodeCp932(std::string_view bytes) {
  // Decoded straight into the result in the machine's byte order: a whole
  // scenario is over a megabyte, and every extra buffer of that size costs
  // more than the conversion itself. Each byte yields at most one unit.
  iconv_t cv = converter(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "CP932");
  std::u16string out(bytes.size(), u'\0');
  char* inp = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* outp = reinterpret_cast<char*>(out.data());
  std::size_t outLeft = out.size() * sizeof(char16_t);
  while (inLeft > 0) {
    if (iconv(cv, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1)) break;
    const int e = errno;
    if (e == E2BIG || outLeft < sizeof(char16_t)) {
      const std::size_t used = static_cast<std::size_t>(outp - reinterpret_cast<char*>(out.data()));
      out.resize(out.size() * 2 + 16);
      outp = reinterpret_cast<char*>(out.data()) + used;
      outLeft = out.size() * sizeof(char16_t) - used;
      if (e == E2BIG) continue;
    }
    // An undecodable byte (or a lead byte cut off at the end) becomes U+FFFD,
    // the replacement character, and decoding goes on after it.
    ++inp;
    --inLeft;
    const char16_t replacement = u'\uFFFD';
    std::memcpy(outp, &replacement, sizeof replacement);
    outp += sizeof replacement;
    outLeft -= sizeof replacement;
    iconv(cv, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<std::size_t>(outp - reinterpret_cast<char*>(out.data())) / sizeof(char16_t));
  return out;
}

std::string encodeCp932(std::u16string_view text) {
  return convert("CP932", "UTF-16LE", toUtf16Le(text), 2, "?");
}

std::vector<std::u16string> splitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string toUtf8(std::u16string_view text) {
  return convert("UTF-8", "UTF-16LE", toUtf16Le(text), 2, "\xEF\xBF\xBD");
}

std::string shortText(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return toUtf8(text);
  return toUtf8(text.substr(0, limit)) + "…";
}

std::u16string fromUtf8(std::string_view text) {
  return fromUtf16Le(convert("UTF-16LE", "UTF-8", text, 1, std::string_view("\xFD\xFF", 2)));
}

}  // namespace tova
