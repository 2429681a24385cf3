// Numbers read from scenario text: rounding, hexadecimal, range and type
// errors, and the lenient leading-number reading.
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Errors.h"
#include "core/TextCodec.h"

namespace tova {
namespace {

// The value, or the error number.
struct Outcome {
  bool failed = false;
  int error = 0;
  double value = 0;
};
template <typename F>
Outcome attempt(F&& f) {
  try {
    return {false, 0, static_cast<double>(f())};
  } catch (const RuntimeError& e) {
    return {true, e.number(), 0};
  }
}

struct Case {
  const char16_t* text;
  double value;  // when error == 0
  int error;
};

void check(const char* kind, const Case& c, const Outcome& got) {
  SCOPED_TRACE(std::string(kind) + " \"" + toUtf8(c.text) + "\"");
  if (c.error) {
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.error, c.error);
  } else {
    EXPECT_FALSE(got.failed) << "error " << got.error;
    EXPECT_EQ(got.value, c.value);
  }
}

TEST(Numbers, SixteenBitConversion) {
  const Case cases[] = {
      {u"0", 0, 0},
      {u"12", 12, 0},
      {u"-7", -7, 0},
      {u"+7", 7, 0},
      {u"2.5", 2, 0},  // half to the even neighbour
      {u"3.5", 4, 0},
      {u"-2.5", -2, 0},
      {u"0.5", 0, 0},
      {u"1.5", 2, 0},
      {u"2.6", 3, 0},
      {u"  12  ", 12, 0},  // blanks around the number are ignored
      {u"\u300012", 12, 0},
      {u"\t5", 5, 0},
      {u"&h10", 16, 0},
      {u"&H1f", 31, 0},
      {u"&hFFFF", -1, 0},  // up to four digits are a 16-bit value
      {u"&h8000", -32768, 0},
      {u"&h7FFF", 32767, 0},
      {u"1e2", 100, 0},
      {u"32767", 32767, 0},
      {u"-32768", -32768, 0},
      {u"32767.5", 0, err::Overflow},
      {u"32768", 0, err::Overflow},
      {u"40000", 0, err::Overflow},
      {u"-32769", 0, err::Overflow},
      {u"&h10000", 0, err::Overflow},  // five digits: a 32-bit value, too big for 16 bits
      {u"abc", 0, err::TypeMismatch},
      {u"1a", 0, err::TypeMismatch},
      {u"1 2", 0, err::TypeMismatch},
      {u"&h", 0, err::TypeMismatch},
      {u"&hXY", 0, err::TypeMismatch},
      {u"-", 0, err::TypeMismatch},
      {u".", 0, err::TypeMismatch},
      {u"１２", 0, err::TypeMismatch},  // full-width digits are not a number
      {u"", 0, 0},
      {u"   ", 0, 0},
  };
  for (const Case& c : cases) check("toInt16", c, attempt([&] { return toInt16(c.text); }));
}

TEST(Numbers, ThirtyTwoBitConversion) {
  const Case cases[] = {
      {u"40000", 40000, 0},
      {u"16777215", 16777215, 0},
      {u"&hFFFFFF", 16777215, 0},  // a colour
      {u"&hFFFF", -1, 0},          // still a 16-bit value
      {u"&hFFFFFFFF", -1, 0},
      {u"&h80000000", -2147483648.0, 0},
      {u"&h100000000", 0, err::Overflow},
      {u"2147483647", 2147483647, 0},
      {u"-2147483648", -2147483648.0, 0},
      {u"2147483648", 0, err::Overflow},
      {u"4.5", 4, 0},
      {u"-4.5", -4, 0},
      {u"1e400", 0, err::Overflow},
      {u"12abc", 0, err::TypeMismatch},
  };
  for (const Case& c : cases) check("toInt32", c, attempt([&] { return toInt32(c.text); }));
}

TEST(Numbers, SingleAndPlainValues) {
  const Case singles[] = {
      {u"1.5", 1.5, 0},
      {u"0.012", 0.012f, 0},
      {u"-3", -3, 0},
      {u"1e39", 0, err::Overflow},
      {u"x", 0, err::TypeMismatch},
  };
  for (const Case& c : singles) check("toSingle", c, attempt([&] { return toSingle(c.text); }));
  EXPECT_EQ(toNumber(u"1d2"), 100);  // the "d" exponent of double values
  EXPECT_EQ(toNumber(u".25"), 0.25);
}

TEST(Numbers, EmptyTextIsZeroOnlyWhereAllowed) {
  EXPECT_EQ(toInt16(u""), 0);
  EXPECT_EQ(toInt32(u" "), 0);
  for (const char16_t* empty : {u"", u" ", u"\u3000"}) {
    SCOPED_TRACE(toUtf8(empty));
    EXPECT_EQ(attempt([&] { return toInt16(empty, false); }).error, err::TypeMismatch);
    EXPECT_EQ(attempt([&] { return toInt32(empty, false); }).error, err::TypeMismatch);
    EXPECT_EQ(attempt([&] { return toSingle(empty, false); }).error, err::TypeMismatch);
  }
}

TEST(Numbers, LeadingNumberReadsWhatItCanAndNeverFails) {
  const struct {
    const char16_t* text;
    double value;
  } cases[] = {
      {u"12abc", 12},   {u"abc", 0},     {u"", 0},   {u"  -3.5x", -3.5}, {u"1e3x", 1000}, {u"1e", 1},
      {u"&hFFzz", 255}, {u"&hFFFF", -1}, {u"&h", 0}, {u"3,4", 3},        {u"+.5", 0.5},   {u"120000", 120000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    EXPECT_EQ(leadingNumber(c.text), c.value);
  }
}

TEST(Numbers, NumberTextHasNoLeadingBlank) {
  EXPECT_EQ(numberText(12), u"12");
  EXPECT_EQ(numberText(-3), u"-3");
  EXPECT_EQ(numberText(0), u"0");
  EXPECT_EQ(numberText(0.5), u"0.5");
  EXPECT_EQ(numberText(492), u"492");
}

}  // namespace
}  // namespace tova
