// Text at the file boundary (code page 932, line ends) and the files of the
// data folder (names written on Windows, atomic replacement).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

namespace fs = std::filesystem;

TEST(TextCodec, CodePage932MapsTheWindowsCharactersBothWays) {
  const struct {
    const char* bytes;
    const char16_t* text;
  } cases[] = {
      {"sn", u"sn"},
      {"\x82\xA0\x82\xA2", u"あい"},
      {"\x8A\xBF\x8E\x9A", u"漢字"},
      {"\xB1\xDD", u"ｱﾝ"},  // half-width katakana, one byte each
      {"\x87\x40", u"①"},
      {"\x87\x55", u"Ⅱ"},
      {"\x87\x8A", u"㈱"},
      {"\x81\x60", u"\uFF5E"},  // the full-width tilde, not the wave dash U+301C
      {"\x81\x61", u"\u2225"},  // parallel, not double vertical line U+2016
      {"\x81\x7C", u"\uFF0D"},  // full-width minus
      {"\x81\x5C", u"\u2015"},  // horizontal bar
      {"\x81\x40", u"\u3000"},  // ideographic space
      {"\x5C", u"\\"},          // the yen-sign byte stays a backslash, as paths need
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decodeCp932(c.bytes), c.text);
    EXPECT_EQ(encodeCp932(c.text), c.bytes);
  }
}

TEST(TextCodec, UnmappableTextNeverFails) {
  // A character code page 932 lacks becomes "?"; a byte that is no character
  // becomes the replacement character.
  EXPECT_EQ(encodeCp932(u"a\u00E9b"), "a?b");
  const std::u16string broken = decodeCp932(std::string("a\x82", 2));
  EXPECT_EQ(broken.substr(0, 1), u"a");
  EXPECT_EQ(broken.size(), 2u);
  EXPECT_EQ(toUtf8(fromUtf8("トヴァルネ")), "トヴァルネ");
}

TEST(TextCodec, SplitsLinesAtEveryLineEnd) {
  using V = std::vector<std::u16string>;
  const struct {
    const char16_t* text;
    V lines;
  } cases[] = {
      {u"a\r\nb\r\n", V{u"a", u"b"}},  // no empty line after the last terminator
      {u"a\r\nb", V{u"a", u"b"}},
      {u"a\rb\nc", V{u"a", u"b", u"c"}},
      {u"a\r\n\r\nb\r\n", V{u"a", u"", u"b"}},
      {u"a\r\n\r\n", V{u"a", u""}},
      {u"\r\n", V{u""}},
      {u"", V{}},
      {u"a\n\rb", V{u"a", u"", u"b"}},  // LF then CR: two line ends
      {u"  blanks kept  \r\n", V{u"  blanks kept  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    EXPECT_EQ(splitLines(c.text), c.lines);
  }
}

using test::namesIn;
using test::readRaw;

class DataFilesTest : public ::testing::Test {
 protected:
  std::u16string path(const std::string& rest) { return fromUtf8(folder.root().string()) + fromUtf8(rest); }
  test::DataFolder folder;
};

TEST_F(DataFilesTest, NamesResolveInAnyLetterCaseWithEitherSeparator) {
  fs::create_directories(folder.data() / "Pics");
  folder.writeBytes("Pics/BG1.bmp", "picture");
  folder.writeBytes("ｍｕｓｉｃ.mid", "m");
  const std::string want = (folder.data() / "Pics" / "BG1.bmp").string();
  for (const char* written : {"\\tova_data\\Pics\\BG1.bmp", "\\TOVA_DATA\\pics\\bg1.BMP", "/tova_data/PICS/Bg1.Bmp",
                              "\\tova_data/pics\\bg1.bmp"}) {
    SCOPED_TRACE(written);
    EXPECT_EQ(resolvePath(path(written)), want);
    EXPECT_TRUE(fileExists(path(written)));
    EXPECT_EQ(readFileBytes(path(written)), "picture");
  }
  // Full-width Latin letters fold too.
  EXPECT_EQ(resolvePath(path("\\tova_data\\ＭＵＳＩＣ.MID")), (folder.data() / "ｍｕｓｉｃ.mid").string());
  // What matches nothing keeps the rest as written.
  EXPECT_EQ(resolvePath(path("\\tova_data\\pics\\Missing\\X.bmp")),
            (folder.data() / "Pics" / "Missing" / "X.bmp").string());
  EXPECT_FALSE(fileExists(path("\\tova_data\\pics")));  // a folder is not a file
}

TEST_F(DataFilesTest, ReadingAMissingFileOrFolderIsARunTimeError) {
  auto number = [&](const std::string& rest) {
    try {
      readFileBytes(path(rest));
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number("\\tova_data\\nothere.dat"), err::FileNotFound);
  EXPECT_EQ(number("\\nofolder\\x.dat"), err::PathNotFound);
  folder.writeBytes("empty.dat", "");
  EXPECT_EQ(number("\\tova_data\\empty.dat"), 0);
}

TEST_F(DataFilesTest, AtomicWriteReplacesTheContentAndLeavesNoTemporaryFile) {
  folder.writeBytes("Rech.dat", std::string(100, 'x'));
  const std::string bytes("\x01\x00\x01\r\n", 5);
  writeFileAtomically(path("\\tova_data\\rech.DAT"), bytes);  // the existing file, whatever the case
  EXPECT_EQ(readRaw(folder.data() / "Rech.dat"), bytes);
  EXPECT_EQ(namesIn(folder.data()), std::set<std::string>{"Rech.dat"});

  writeFileAtomically(path("\\tova_data\\new.dat"), "abc");
  EXPECT_EQ(readRaw(folder.data() / "new.dat"), "abc");
  EXPECT_EQ(namesIn(folder.data()), (std::set<std::string>{"Rech.dat", "new.dat"}));

  try {
    writeFileAtomically(path("\\nofolder\\x.dat"), "abc");
    ADD_FAILURE() << "a missing folder must fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), err::PathNotFound);
  }
}

}  // namespace
}  // namespace tova
