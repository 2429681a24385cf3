// The state record's bounded tables: items come into being when first
// written, read as the table's fill until then, and never move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Bounded.h"
#include "core/Errors.h"

namespace tova {
namespace {

TEST(Bounded, ItemsNotYetWrittenReadAsTheFillAndReferencesStayPut) {
  Bounded<std::u16string, 25000> lines;
  const Bounded<std::u16string, 25000>& view = lines;
  EXPECT_EQ(view(24999), u"");
  std::u16string& first = lines(1);
  first = u"最初の行";
  lines(25000) = u"最後の行";  // the table grows past the first item
  first += u"。";               // the reference still names item 1
  EXPECT_EQ(lines(1), u"最初の行。");
  EXPECT_EQ(view(25000), u"最後の行");
  EXPECT_EQ(view(12345), u"");

  Bounded<int, 800> numbers;
  numbers(3) = 7;
  numbers.fill(-1);
  EXPECT_EQ(numbers(3), -1);    // written before the fill
  EXPECT_EQ(numbers(700), -1);  // made after it
  const Bounded<int, 800>& constNumbers = numbers;
  EXPECT_EQ(constNumbers(799), -1);
}

TEST(Bounded, CopiesAndSwapsCarryTheFillAndTheItems) {
  Bounded<int, 100> a, b;
  a.fill(5);
  a(10) = 1;
  b(2) = 9;
  Bounded<int, 100> copy(a);
  EXPECT_EQ(copy(10), 1);
  EXPECT_EQ(copy(90), 5);
  copy = b;
  EXPECT_EQ(copy(2), 9);
  EXPECT_EQ(copy(90), 0);
  a.swap(b);
  EXPECT_EQ(a(2), 9);
  EXPECT_EQ(a(90), 0);
  EXPECT_EQ(b(10), 1);
  EXPECT_EQ(b(90), 5);
  // Tables of things that cannot be copied grow the same way.
  Bounded<std::unique_ptr<int>, 10> owners;
  owners(7) = std::make_unique<int>(3);
  EXPECT_EQ(*owners(7), 3);
  EXPECT_EQ(owners(9), nullptr);
}

TEST(Bounded, AnIndexOutsideTheBoundIsError9) {
  Bounded<int, 10> t;
  for (long i : {-1L, 11L, 100000L}) {
    SCOPED_TRACE(i);
    try {
      t(i) = 1;
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), err::Subscript);
    }
  }
}

}  // namespace
}  // namespace tova
