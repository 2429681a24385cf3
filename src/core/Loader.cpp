// The scenario loader: header with its three resource lists, then the body
// into ScriptLines, indexing chapter and numbered labels on the way.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "core/DataFiles.h"
#include "core/EarlyLoad.h"
#include "core/Engine.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
// The scenario file as a sequence of lines; reading past the end raises
// error 62 like a truncated file did.
class LineReader {
 public:
  explicit LineReader(std::vector<Text> lines) : lines_(std::move(lines)) {}
  bool atEnd() const { return next_ >= lines_.size(); }
  Text& next() {
    if (atEnd())
      throw RuntimeError(err::PastEndOfFile, "the scenario header ends early after this line")
          .atFileLine(std::max<long>(1, static_cast<long>(lines_.size())));
    return lines_[next_++];
  }
  std::size_t lineNumber() const { return next_; }

 private:
  std::vector<Text> lines_;
  std::size_t next_ = 0;
};

int32 countLine(LineReader& in) {
  Text& line = in.next();
  try {
    return toInt32(line, false);
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.number(), "this header line should be a number, not \"" + toUtf8(line) + "\"")
        .atFileLine(static_cast<long>(in.lineNumber()));
  }
}
}  // namespace

void Engine::MainLoad(Text& ps, Bounded<int32, 30>& Kstart, Bounded<Text, 30>& Kname, int32& ii) {
  // At the start, the lines read ahead while the window was made; whatever
  // was read ahead and not taken here is let go once the load ends.
  std::optional<std::vector<Text>> early = earlyLoad ? earlyLoad->takeLines(ps) : std::nullopt;
  struct Spent {
    EarlyLoad* early;
    ~Spent() {
      if (early) early->drop();
    }
  } spent{earlyLoad};
  LineReader in(early ? std::move(*early) : splitLines(decodeCp932(readFileBytes(ps, FileKind::Scenario))));
  in.next();
  in.next();
  in.next();

  for (Surface* s : {Picture1.get(), Picture_pool2.get()}) {
    s->setFontSize(12);
    s->setForeColor(kWhite);
    s->setBackColor(kBlack);
    s->setFontName(st.DefaultFontName);
  }
  st.ScenarioLoaded = 1;

  std::size_t cut = ps.rfind(u'\\');
  ps = cut == Text::npos ? Text() : ps.substr(0, cut + 1);
  st.ScenarioDir = ps;

  int32 count = countLine(in);
  for (int32 i = 1; i <= count; ++i) st.MidiFiles(i) = st.ScenarioDir + in.next();
  const bool namesMusic = count > 0;
  count = countLine(in);
  for (int32 i = 1; i <= count; ++i) st.WaveFiles(i) = st.ScenarioDir + in.next();
  count = countLine(in);
  for (int32 i = 1; i <= count; ++i) {
    Text name = in.next();
    st.PictureFiles(i) = st.ScenarioDir + name;
    st.PictureNames(i) = name;
    try {
      const std::string path = resolvePath(st.PictureFiles(i));
      PicturePtr picture = earlyLoad ? earlyLoad->takePicture(path) : nullptr;
      imag(i).setPicture(picture ? std::move(picture) : pf.graphics.loadPicture(path));
    } catch (const RuntimeError& e) {
      if (e.number() != err::FileNotFound) throw;
      throw RuntimeError(e.number(), "this header line names a picture: " + missingFileDetail(st.PictureFiles(i)))
          .inBoxes(u"この行が名指す絵：" + missingFileWords(st.PictureFiles(i)))
          .atFileLine(static_cast<long>(in.lineNumber()));
    }
  }
  st.LetterDelay = 25;
  st.LineNo = countLine(in);

  in.next();
  pf.window.setCheckButtonVisible(AuthorMode);  // hidden from players
  in.next();
  in.next();
  in.next();

  HeaderLines = static_cast<int32>(in.lineNumber());
  int32 k = 0;
  int32 c = 0;
  bool playsSounds = false;
  while (!in.atEnd()) {
    ++k;
    if (k > kMaxLines)
      throw RuntimeError(err::Subscript, "the body has more than " + std::to_string(kMaxLines) +
                                             " lines, the most the reader holds")
          .atFileLine(HeaderLines + k);
    Text& line = st.ScriptLines(k);
    line = std::move(in.next());
    if (line.size() < 2) continue;
    if (line[0] == u':' && (line[1] == u'v' || line[1] == u'V')) playsSounds = true;
    if (line[0] == u':' && (line[1] == u'k' || line[1] == u'K')) {
      ++c;
      Kstart(c) = k;
      Kname(c) = line.substr(2);
    }
    if (line.size() >= 3 && line[0] == u':' && (line[1] == u'g' || line[1] == u'G') &&
        (line[2] == u'c' || line[2] == u'C')) {
      Text written = line.substr(3);
      int32 n;
      try {
        n = toInt32(written, false);
      } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), "the label must be a number, not \"" + toUtf8(written) + "\"")
            .atFileLine(HeaderLines + k);
      }
      if (n < 0 || n > kMaxLabels)
        throw RuntimeError(err::Subscript, "label " + std::to_string(n) + " is outside 0.." +
                                               std::to_string(kMaxLabels))
            .atFileLine(HeaderLines + k);
      if (st.LabelLine(n) > 0) {
        // The box the reader always gave, with the place for the author.
        const std::string place = FilePlace(HeaderLines + k) + ": error: label " + std::to_string(n) +
                                  " is defined twice (first on line " +
                                  std::to_string(HeaderLines + st.LabelLine(n)) + "); the reader refuses the scenario";
        std::fprintf(stderr, "%s\n", place.c_str());
        LastErrorLine = place;
        LastErrorFileLine = HeaderLines + k;
        pf.dialogs.messageBox(u":gc" + written + u" が二つ以上あります。\r\n\r\n" + fromUtf8(place), u":gc エラー",
                              MsgIcon::Stop, MsgButtons::Ok);
        AbortProgram(1);
      }
      st.LabelLine(n) = k;
    }
  }
  BodyLines = k;
  // A story with music gets its synthesizer ready, and one with sounds its
  // sound device, while the first page shows (after the header's pictures:
  // the sound libraries load meanwhile on a thread of their own).
  if (namesMusic) pf.midi.expectMusic();
  if (playsSounds) pf.waves.expectSounds();
  ii = c > 9 ? 9 : c;
}

}  // namespace tova
