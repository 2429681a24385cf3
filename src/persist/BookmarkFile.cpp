// The bookmark state file: writing follows the field forms of the original
// reader byte for byte; reading takes the fields one after another, a field
// ending at a comma or at a line end, whatever record it belongs to.
#include "persist/BookmarkFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "seam/Surface.h"

namespace tova {

namespace {

constexpr long kMaxMusic = 50;
constexpr long kMaxWaves = 50;

Text ascii(std::string_view s) { return Text(s.begin(), s.end()); }

// A text field between double quotes. A double quote inside becomes two, so
// that it reads back whole; a text without one is written exactly as it is.
Text quoted(const Text& s) {
  Text out = u"\"";
  for (char16_t c : s) {
    out += c;
    if (c == u'"') out += c;
  }
  return out + u"\"";
}

Text boolean(bool b) { return b ? u"#TRUE#" : u"#FALSE#"; }
Text integer(long long v) { return ascii(std::to_string(v)); }

// The shortest form that reads back as the same single-precision value: 12,
// 15.75, 10.5.
Text single(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return ascii(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

Text digits(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return ascii(buf);
}
Text twoDigits(int v) { return digits(v, 2); }

class Records {
 public:
  void field(const Text& f) {
    if (!first_) out_ += u',';
    out_ += f;
    first_ = false;
  }
  void end() {
    out_ += u"\r\n";
    first_ = true;
  }
  void record(const Text& f) {
    field(f);
    end();
  }
  const Text& text() const { return out_; }

 private:
  Text out_;
  bool first_ = true;
};

// --- reading ----------------------------------------------------------------

struct Field {
  Text text;
  bool quoted = false;
};

class FieldReader {
 public:
  explicit FieldReader(Text text) : s_(std::move(text)) {}

  // The next field, or a fault when the file has ended.
  Field next(const char* what) {
    ++count_;
    while (pos_ < s_.size() && (s_[pos_] == u' ' || s_[pos_] == u'\t')) ++pos_;
    if (pos_ >= s_.size()) throw BookmarkFault(std::string("the file ends before ") + what);
    Field f;
    if (s_[pos_] == u'"') {
      f.quoted = true;
      ++pos_;
      for (;;) {
        if (pos_ >= s_.size()) throw BookmarkFault(std::string("unclosed quote in ") + what);
        const char16_t c = s_[pos_++];
        if (c != u'"') {
          f.text += c;
        } else if (pos_ < s_.size() && s_[pos_] == u'"') {
          f.text += u'"';
          ++pos_;
        } else {
          break;
        }
      }
      // Whatever follows the closing quote up to the field's end is dropped.
      while (pos_ < s_.size() && !isEnd(s_[pos_])) ++pos_;
    } else {
      while (pos_ < s_.size() && !isEnd(s_[pos_])) f.text += s_[pos_++];
      while (!f.text.empty() && (f.text.back() == u' ' || f.text.back() == u'\t')) f.text.pop_back();
    }
    skipEnd();
    return f;
  }
  int count() const { return count_; }

 private:
  static bool isEnd(char16_t c) { return c == u',' || c == u'\r' || c == u'\n'; }
  void skipEnd() {
    if (pos_ >= s_.size()) return;
    if (s_[pos_] == u'\r') {
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] == u'\n') ++pos_;
    } else {
      ++pos_;  // a comma or a lone line feed
    }
  }
  Text s_;
  std::size_t pos_ = 0;
  int count_ = 0;
};

[[noreturn]] void fault(const char* what, const Field& f, const char* why) {
  throw BookmarkFault(std::string(what) + ": \"" + toUtf8(f.text) + "\" " + why);
}

double number(const Field& f, const char* what) {
  if (f.text == u"#TRUE#") return -1;
  if (f.text == u"#FALSE#") return 0;
  try {
    return toNumber(f.text, true);
  } catch (const RuntimeError&) {
    fault(what, f, "is not a number");
  }
}

// A whole number of the field's width, rounded as the original runtime did.
template <typename Int, Int (*Round)(double)>
Int readWhole(FieldReader& in, const char* what) {
  const Field f = in.next(what);
  try {
    return Round(number(f, what));
  } catch (const RuntimeError&) {
    fault(what, f, "is out of range");
  }
}
int32 readInt32(FieldReader& in, const char* what) { return readWhole<int32, roundToInt32>(in, what); }
int16 readInt16(FieldReader& in, const char* what) { return readWhole<int16, roundToInt16>(in, what); }

int32 readRanged(FieldReader& in, const char* what, long low, long high) {
  const int32 v = readInt32(in, what);
  if (v < low || v > high) throw BookmarkFault(std::string(what) + " " + std::to_string(v) + " is out of range");
  return v;
}

bool readBool(FieldReader& in, const char* what) { return number(in.next(what), what) != 0; }

Text readText(FieldReader& in, const char* what) { return in.next(what).text; }

// "#yyyy-mm-dd#" or "#hh:mm:ss#": three numbers between number signs.
std::array<int, 3> readStamp(FieldReader& in, const char* what, char16_t sep, std::array<int, 3> high) {
  const Field f = in.next(what);
  const Text& t = f.text;
  const std::size_t firstLen = sep == u'-' ? 4 : 2;
  const std::size_t len = firstLen + 8;
  if (f.quoted || t.size() != len || t.front() != u'#' || t.back() != u'#' || t[firstLen + 1] != sep ||
      t[firstLen + 4] != sep)
    fault(what, f, "is not in its form");
  std::array<int, 3> parts{};
  std::size_t at = 1;
  for (int i = 0; i < 3; ++i) {
    const std::size_t n = i == 0 ? firstLen : 2;
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const char16_t c = t[at + k];
      if (c < u'0' || c > u'9') fault(what, f, "is not in its form");
      v = v * 10 + (c - u'0');
    }
    const int low = sep == u'-' && i > 0 ? 1 : 0;
    if (v < low || v > high[static_cast<std::size_t>(i)]) fault(what, f, "is not a valid date or time");
    parts[static_cast<std::size_t>(i)] = v;
    at += n + 1;
  }
  return parts;
}

void readHeading(FieldReader& in, BookmarkStamp& saved, Text& excerpt) {
  const auto d = readStamp(in, "the date of saving", u'-', {9999, 12, 31});
  const auto t = readStamp(in, "the time of saving", u':', {23, 59, 59});
  saved = {d[0], d[1], d[2], t[0], t[1], t[2]};
  excerpt = readText(in, "the excerpt");
  if (excerpt.size() > kMaxExcerpt)
    throw BookmarkFault("the excerpt of " + std::to_string(excerpt.size()) + " letters is longer than any the reader writes");
}

FieldReader readerOf(std::string_view bytes) { return FieldReader(decodeCp932(bytes)); }

}  // namespace

std::string formatBookmark(const Bookmark& b) {
  Records r;
  r.field(u"#" + digits(b.saved.year, 4) + u"-" + twoDigits(b.saved.month) + u"-" + twoDigits(b.saved.day) + u"#");
  r.record(u"#" + twoDigits(b.saved.hour) + u":" + twoDigits(b.saved.minute) + u":" + twoDigits(b.saved.second) +
           u"#");
  r.record(quoted(b.excerpt));
  r.record(quoted(b.scenarioPath));
  r.record(quoted(b.scenarioDir));
  for (long v : {long(b.resumeColumn), long(b.letterDelay), long(b.scenarioLoaded), long(b.pageNo)}) r.field(integer(v));
  r.end();
  for (const BookmarkPage& p : b.pages) {
    r.field(integer(p.startLine));
    r.field(p.fontSize ? single(*p.fontSize) : Text());
    r.field(integer(p.foreColor));
    for (bool f : {p.strikethru, p.italic, p.bold, p.underline}) r.field(boolean(f));
    r.field(quoted(p.note));
    r.field(quoted(p.fontName));
    r.field(integer(p.textEffect));
    r.field(integer(p.shadowColor));
    r.end();
  }
  for (const Text& name : b.pictureNames) r.record(quoted(name));
  for (long v : {long(b.backPictureNo), long(b.singleMidiNo), long(b.pageMidiPos), long(b.savedLetterDelay),
                 long(b.backColor), long(b.loopMidiNo), long(b.loopStartPos), long(b.loopEndPos), long(b.pageWaveNo)})
    r.field(integer(v));
  r.end();
  r.record(integer(static_cast<long>(b.branchLog.size())));
  for (const BranchLogEntry& e : b.branchLog) {
    r.field(quoted(e.text));
    r.field(integer(e.line));
    r.end();
  }
  for (int32 v : b.vars) r.record(integer(v));
  return encodeCp932(r.text());
}

Bookmark parseBookmark(std::string_view bytes) {
  FieldReader in = readerOf(bytes);
  Bookmark b;
  readHeading(in, b.saved, b.excerpt);
  b.scenarioPath = readText(in, "the scenario path");
  b.scenarioDir = readText(in, "the scenario folder");
  b.resumeColumn = readInt32(in, "the resume column");
  b.letterDelay = readInt16(in, "the letter delay");
  b.scenarioLoaded = readInt16(in, "the scenario-loaded flag");
  // The page after the last one is where the engine notes the reader's line.
  b.pageNo = readRanged(in, "the page count", 1, kMaxPages - 1);
  b.pages.resize(static_cast<std::size_t>(b.pageNo));
  for (BookmarkPage& p : b.pages) {
    p.startLine = readRanged(in, "a page's start line", 0, kMaxLines - 1);
    const Field size = in.next("a page's font size");
    if (!size.text.empty()) {
      // A single-precision field: a number beyond its range would be written
      // back as no number at all.
      const double v = number(size, "a page's font size");
      if (!(std::fabs(v) <= std::numeric_limits<float>::max())) fault("a page's font size", size, "is out of range");
      p.fontSize = static_cast<float>(v);
    }
    p.foreColor = readInt32(in, "a page's text colour");
    p.strikethru = readBool(in, "a page's strikethrough");
    p.italic = readBool(in, "a page's italic");
    p.bold = readBool(in, "a page's bold");
    p.underline = readBool(in, "a page's underline");
    p.note = readText(in, "a page's note");
    p.fontName = readText(in, "a page's font face");
    p.textEffect = readInt16(in, "a page's shadow offset");
    p.shadowColor = readInt32(in, "a page's shadow colour");
  }
  for (Text& name : b.pictureNames) name = readText(in, "a picture name");
  b.backPictureNo = readInt16(in, "the background picture number");
  b.singleMidiNo = static_cast<int16>(readRanged(in, "the music number", 0, kMaxMusic));
  b.pageMidiPos = readInt32(in, "the music position");
  b.savedLetterDelay = readInt16(in, "the saved letter delay");
  b.backColor = readInt32(in, "the background colour");
  b.loopMidiNo = readRanged(in, "the looping music number", 0, kMaxMusic);
  b.loopStartPos = readInt32(in, "the loop start");
  b.loopEndPos = readInt32(in, "the loop end");
  b.pageWaveNo = static_cast<int16>(readRanged(in, "the looping sound number", 0, kMaxWaves));
  const int32 count = readRanged(in, "the branch-log count", 0, kMaxBranchLog);
  b.branchLog.resize(static_cast<std::size_t>(count));
  for (BranchLogEntry& e : b.branchLog) {
    e.text = readText(in, "a branch-log line");
    e.line = readRanged(in, "a branch-log line number", 1, kMaxLines);
  }
  for (int32& v : b.vars) v = readInt32(in, "a script variable");
  return b;
}

BookmarkHeading parseBookmarkHeading(std::string_view bytes) {
  FieldReader in = readerOf(bytes);
  BookmarkHeading h;
  readHeading(in, h.saved, h.excerpt);
  readText(in, "the scenario path");
  readText(in, "the scenario folder");
  readInt32(in, "the resume column");
  readInt16(in, "the letter delay");
  readInt16(in, "the scenario-loaded flag");
  h.pageNo = readInt32(in, "the page count");
  return h;
}

BookmarkFaceMissing::BookmarkFaceMissing(Text f)
    : BookmarkFault("the font face " + toUtf8(f) + " has no stand-in on this machine"), face(std::move(f)) {}

bool insideDataFolder(const Text& name) {
  if (name.empty() || name.front() == u'\\' || name.front() == u'/') return false;
  if (name.find(u':') != Text::npos) return false;  // a drive, or a stream of a Windows file
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == u'\\' || name[i] == u'/') {
      if (name.compare(start, i - start, u"..") == 0) return false;
      start = i + 1;
    }
  }
  return true;
}

void checkBookmark(const Bookmark& b, const BookmarkReader& reader) {
  auto where = [](const char* what, std::size_t n) { return std::string(what) + " " + std::to_string(n); };
  for (std::size_t i = 0; i < b.pages.size(); ++i) {
    const BookmarkPage& p = b.pages[i];
    const std::string page = where("page", i + 1);
    // Reading on from the page start needs a line of the scenario after it.
    if (p.startLine < 0 || p.startLine > reader.scenarioLines)
      throw BookmarkFault(page + " starts at line " + std::to_string(p.startLine) + ", past the scenario's " +
                          std::to_string(reader.scenarioLines) + " lines");
    if (!p.fontSize || !(*p.fontSize > 0) || *p.fontSize > Surface::kMaxFontPoints)
      throw BookmarkFault(page + " has no font size the screen takes");
    if (!reader.faceKnown(p.fontName)) throw BookmarkFaceMissing(p.fontName);
  }
  for (std::size_t i = 0; i < b.pictureNames.size(); ++i) {
    const Text& name = b.pictureNames[i];
    if (name.empty() || name == u"0") continue;
    if (name.size() > kMaxPictureName) throw BookmarkFault(where("picture name", i + 1) + " is longer than a path");
    if (!insideDataFolder(name))
      throw BookmarkFault(where("picture name", i + 1) + " \"" + toUtf8(name) + "\" lies outside the data folder");
  }
  for (std::size_t i = 0; i < b.branchLog.size(); ++i) {
    const int32 line = b.branchLog[i].line;
    if (line < 1 || line > reader.scenarioLines)
      throw BookmarkFault(where("branch", i + 1) + " rewrites line " + std::to_string(line) + ", past the scenario's " +
                          std::to_string(reader.scenarioLines) + " lines");
  }
}

Text bookmarkExcerpt(const Text& line) {
  Text t = line;
  while (!t.empty() && (t.back() == u'@' || t.back() == u'>' || t.back() == u'<')) t.pop_back();
  if (t.size() > 20) t = t.substr(0, 20) + u"・・・";
  return t;
}

}  // namespace tova
