// The bookmark state file: the golden first records, the field forms, the
// excerpt, and a parser that refuses a damaged file as a whole.
#include <gtest/gtest.h>

#include "persist/BookmarkFile.h"
#include "persist/BookmarkTestSupport.h"

namespace tova::test {
namespace {

std::tm at(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return t;
}

TEST(BookmarkFile, FirstRecordsOfABookmarkTakenOnPage7) {
  BookmarkFixture f;
  f.readToPage(7);
  ASSERT_EQ(f.st().PageNo, 7);
  f.reader->pf.clock.date = at(2001, 5, 12, 21, 4, 33);
  f.saveTo(1);
  const std::string dir = std::filesystem::canonical(f.folder.data()).string();
  const std::string expected = encodeCp932(fromUtf8(
      "#2001-05-12#,#21:04:33#\r\n"
      "\"第７頁の始まりの文。\"\r\n"
      "\"" + dir + "/tovalune.dat\"\r\n"
      "\"" + dir + "/\"\r\n"
      "0,25,1,7\r\n"
      "1,12,16777215,#FALSE#,#FALSE#,#FALSE#,#FALSE#,\"\",\"ＭＳ 明朝\",0,0\r\n"));
  const std::string bytes = readBytes(f.slot(1, ".dat"));
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  // The page image is there too, and the file ends with the 500 variables.
  EXPECT_TRUE(std::filesystem::exists(f.slot(1, ".bmp")));
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "0\r\n0\r\n");
}

Bookmark sample() {
  Bookmark b;
  b.saved = {2026, 12, 3, 4, 5, 6};
  b.excerpt = u"「はい」と言った・・・";
  b.scenarioPath = u"C:\\Games\\tova_data\\tovalune.dat";
  b.scenarioDir = u"C:\\Games\\tova_data\\";
  b.resumeColumn = 7;
  b.letterDelay = 40;
  b.scenarioLoaded = 1;
  b.pageNo = 3;
  BookmarkPage p1;
  p1.startLine = 1;
  p1.fontSize = 12;
  p1.foreColor = 16777215;
  p1.fontName = u"ＭＳ 明朝";
  BookmarkPage p2 = p1;
  p2.startLine = 40;
  p2.fontSize = 15.75f;
  p2.foreColor = 255;
  p2.italic = p2.underline = true;
  p2.note = u"0";
  p2.textEffect = -2;
  p2.shadowColor = 123456;
  BookmarkPage p3;  // a page never set
  b.pages = {p1, p2, p3};
  b.pictureNames = {u"bg.bmp", u"0", u"", u"名前,カンマ.jpg", u"0", u"0", u"0", u"0", u"0", u"x\"y.bmp"};
  b.backPictureNo = 2;
  b.singleMidiNo = 3;
  b.pageMidiPos = -1;
  b.savedLetterDelay = 25;
  b.backColor = 4210752;
  b.loopMidiNo = 4;
  b.loopStartPos = 1500;
  b.loopEndPos = 99900;
  b.pageWaveNo = 5;
  b.branchLog = {{u":g3", 120}, {u":gr12", 300}, {u"a \"quoted\" line", 310}};
  for (std::size_t i = 0; i < b.vars.size(); ++i) b.vars[i] = static_cast<int32>(i * 37) - 5000;
  return b;
}

TEST(BookmarkFile, EveryFieldReadsBackAsWritten) {
  const Bookmark b = sample();
  const std::string bytes = formatBookmark(b);
  const Bookmark r = parseBookmark(bytes);
  EXPECT_EQ(r.saved.year, 2026);
  EXPECT_EQ(r.saved.second, 6);
  EXPECT_EQ(r.excerpt, b.excerpt);
  EXPECT_EQ(r.scenarioPath, b.scenarioPath);
  EXPECT_EQ(r.scenarioDir, b.scenarioDir);
  EXPECT_EQ(r.resumeColumn, 7);
  EXPECT_EQ(r.letterDelay, 40);
  EXPECT_EQ(r.pageNo, 3);
  ASSERT_EQ(r.pages.size(), 3u);
  EXPECT_EQ(r.pages[1].startLine, 40);
  EXPECT_EQ(r.pages[1].fontSize, 15.75f);
  EXPECT_EQ(r.pages[1].foreColor, 255);
  EXPECT_TRUE(r.pages[1].italic);
  EXPECT_FALSE(r.pages[1].bold);
  EXPECT_TRUE(r.pages[1].underline);
  EXPECT_EQ(r.pages[1].note, u"0");
  EXPECT_EQ(r.pages[1].textEffect, -2);
  EXPECT_EQ(r.pages[1].shadowColor, 123456);
  EXPECT_FALSE(r.pages[2].fontSize.has_value());
  EXPECT_EQ(r.pictureNames, b.pictureNames);
  EXPECT_EQ(r.backPictureNo, 2);
  EXPECT_EQ(r.singleMidiNo, 3);
  EXPECT_EQ(r.pageMidiPos, -1);
  EXPECT_EQ(r.savedLetterDelay, 25);
  EXPECT_EQ(r.backColor, 4210752);
  EXPECT_EQ(r.loopMidiNo, 4);
  EXPECT_EQ(r.loopStartPos, 1500);
  EXPECT_EQ(r.loopEndPos, 99900);
  EXPECT_EQ(r.pageWaveNo, 5);
  ASSERT_EQ(r.branchLog.size(), 3u);
  EXPECT_EQ(r.branchLog[2].text, u"a \"quoted\" line");
  EXPECT_EQ(r.branchLog[2].line, 310);
  EXPECT_EQ(r.vars, b.vars);
  // Written again, the file is the same to the byte.
  EXPECT_EQ(formatBookmark(r), bytes);
}

TEST(BookmarkFile, FieldForms) {
  const std::u16string text = decodeCp932(formatBookmark(sample()));
  for (const char16_t* piece : {u"#2026-12-03#,#04:05:06#\r\n", u"\r\n7,40,1,3\r\n",
                                u"\r\n40,15.75,255,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"0\",\"ＭＳ 明朝\",-2,123456\r\n",
                                // the page never set: its font size is nothing
                                u"\r\n0,,0,#FALSE#,#FALSE#,#FALSE#,#FALSE#,\"\",\"\",0,0\r\n",
                                u"\r\n2,3,-1,25,4210752,4,1500,99900,5\r\n3\r\n\":g3\",120\r\n",
                                u"\"a \"\"quoted\"\" line\",310\r\n"})
    EXPECT_NE(text.find(piece), std::u16string::npos) << toUtf8(piece);
  // A year is always written with four digits, so any date read writes back
  // as one that reads again (found by the fuzzer).
  Bookmark b = sample();
  b.saved.year = 26;
  const std::string bytes = formatBookmark(b);
  EXPECT_NE(decodeCp932(bytes).find(u"#0026-12-03#"), std::u16string::npos);
  EXPECT_EQ(parseBookmark(bytes).saved.year, 26);
}

TEST(BookmarkFile, Excerpt) {
  struct Case {
    const char16_t* line;
    const char16_t* excerpt;
  } cases[] = {
      {u"短い文。@", u"短い文。"},
      {u"待つ文>>", u"待つ文"},
      {u"印が三つ<>@", u"印が三つ"},
      {u"一二三四五六七八九十一二三四五六七八九十", u"一二三四五六七八九十一二三四五六七八九十"},
      {u"一二三四五六七八九十一二三四五六七八九十一二三四五", u"一二三四五六七八九十一二三四五六七八九十・・・"},
      {u"@>", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(bookmarkExcerpt(c.line), c.excerpt) << toUtf8(c.line);
}

TEST(BookmarkFile, LinesEndingInLineFeedsAlsoRead) {
  std::string bytes = formatBookmark(sample());
  std::string lf;
  for (char c : bytes)
    if (c != '\r') lf += c;
  EXPECT_EQ(parseBookmark(lf).vars, sample().vars);
}

TEST(BookmarkFile, ADamagedFileIsRefusedWhole) {
  const std::string good = formatBookmark(sample());
  // Cut at every record boundary (but the last), and inside a quoted field.
  int cuts = 0;
  for (std::size_t at = 0; (at = good.find("\r\n", at)) != std::string::npos; at += 2) {
    if (at + 2 == good.size()) break;
    EXPECT_THROW(parseBookmark(good.substr(0, at + 2)), BookmarkFault) << "cut at " << at;
    ++cuts;
  }
  EXPECT_EQ(cuts, 5 + 3 + 10 + 1 + 1 + 3 + 500 - 1);
  EXPECT_THROW(parseBookmark(""), BookmarkFault);
  EXPECT_THROW(parseBookmark(good.substr(0, good.find("ＭＳ") + 1)), BookmarkFault);

  struct Case {
    const char* from;
    const char* to;
  } bad[] = {
      {"7,40,1,3", "7,4O,1,3"},            // a letter in a number
      {"7,40,1,3", "7,40,1,0"},            // no page
      {"7,40,1,3", "7,40,1,900"},          // more pages than the engine holds
      {"7,40,1,3", "7,99999,1,3"},         // beyond a 16-bit field
      {"#2026-12-03#", "#2026/12/03#"},    // a date in another form
      {"#2026-12-03#", "2026-12-03"},      // a date without its signs
      {"#2026-12-03#", "#2026-13-03#"},    // no such month
      {"#04:05:06#", "#04:05#"},           // a time cut short
      {"\r\n3\r\n\":g3\"", "\r\n101\r\n\":g3\""},  // a branch log beyond its bound
      {"\":g3\",120", "\":g3\",0"},        // a branch on no line
      {",4,1500,", ",51,1500,"},           // a music number beyond the list
      // A font size beyond single precision (it would be written back as "inf").
      {"15.75,", "77777777777777777777777777777777777777777.75,"},
  };
  for (const Case& c : bad) {
    std::string b = good;
    const std::string from = encodeCp932(fromUtf8(c.from));
    const std::size_t at = b.find(from);
    ASSERT_NE(at, std::string::npos) << c.from;
    b.replace(at, from.size(), encodeCp932(fromUtf8(c.to)));
    EXPECT_THROW(parseBookmark(b), BookmarkFault) << c.to;
  }
}

TEST(BookmarkFile, HeadingForTheScreen) {
  const BookmarkHeading h = parseBookmarkHeading(formatBookmark(sample()));
  EXPECT_EQ(h.saved.day, 3);
  EXPECT_EQ(h.excerpt, sample().excerpt);
  EXPECT_EQ(h.pageNo, 3);
}

}  // namespace
}  // namespace tova::test
