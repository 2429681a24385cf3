#include "core/Numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/Errors.h"

namespace tova {

namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "&h" + up to 8 hexadecimal digits. As in the original runtime, up to four
// digits are a 16-bit value ("&hFFFF" is -1) and five to eight a 32-bit one.
double parseHex(std::u16string_view digits) {
  if (digits.empty()) throw RuntimeError(err::TypeMismatch);
  std::size_t significant = 0;
  std::uint64_t v = 0;
  bool started = false;
  for (char16_t c : digits) {
    int d = hexDigit(c);
    if (d < 0) throw RuntimeError(err::TypeMismatch);
    if (d != 0) started = true;
    if (started) ++significant;
    v = v * 16 + static_cast<unsigned>(d);
    if (significant > 8) throw RuntimeError(err::Overflow);
  }
  if (significant <= 4) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Length of the longest prefix of s that is a decimal number (sign, digits,
// point, exponent); 0 when there is none.
std::size_t numberPrefix(std::u16string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++digits;
  if (i < s.size() && s[i] == u'.') {
    ++i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
    std::size_t expDigits = 0;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

double parseDecimal(std::u16string_view s) {
  std::string ascii;
  ascii.reserve(s.size());
  for (char16_t c : s) ascii.push_back(c == u'd' || c == u'D' ? 'e' : static_cast<char>(c));
  double v = std::strtod(ascii.c_str(), nullptr);
  if (std::isinf(v)) throw RuntimeError(err::Overflow);
  return v;
}
}  // namespace

double toNumber(std::u16string_view text, bool emptyIsZero) {
  std::u16string_view s = trim(text);
  if (s.empty()) {
    if (emptyIsZero) return 0;
    throw RuntimeError(err::TypeMismatch);
  }
  if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'h' || s[1] == u'H')) return parseHex(s.substr(2));
  std::size_t n = numberPrefix(s);
  if (n == 0 || n != s.size()) throw RuntimeError(err::TypeMismatch);
  return parseDecimal(s);
}

std::int16_t roundToInt16(double v) {
  double r = std::nearbyint(v);  // the default rounding mode is half to even
  if (!(r >= -32768.0 && r <= 32767.0)) throw RuntimeError(err::Overflow);
  return static_cast<std::int16_t>(r);
}

std::int32_t roundToInt32(double v) {
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RuntimeError(err::Overflow);
  return static_cast<std::int32_t>(r);
}

std::int16_t toInt16(std::u16string_view text, bool emptyIsZero) {
  return roundToInt16(toNumber(text, emptyIsZero));
}
std::int32_t toInt32(std::u16string_view text, bool emptyIsZero) {
  return roundToInt32(toNumber(text, emptyIsZero));
}
float toSingle(std::u16string_view text, bool emptyIsZero) {
  double v = toNumber(text, emptyIsZero);
  if (std::fabs(v) > FLT_MAX) throw RuntimeError(err::Overflow);
  return static_cast<float>(v);
}

double leadingNumber(std::u16string_view text) {
  std::u16string_view s = text;
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'h' || s[1] == u'H')) {
    std::size_t n = 2;
    while (n < s.size() && hexDigit(s[n]) >= 0) ++n;
    if (n == 2) return 0;
    try {
      return parseHex(s.substr(2, n - 2));
    } catch (const RuntimeError&) {
      return 0;
    }
  }
  std::size_t n = numberPrefix(s);
  if (n == 0) return 0;
  return parseDecimal(s.substr(0, n));
}

std::u16string printNumberText(double v) { return (v >= 0 ? u" " : u"") + numberText(v) + u" "; }

std::u16string numberText(double v) {
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.7g", v);
  }
  std::u16string out;
  for (char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

std::u16string printedNumber(std::int32_t n) { return (n < 0 ? u"" : u" ") + numberText(n) + u" "; }

}  // namespace tova
