// The bookmark side of the kill test. "save DIR" starts the reader's engine on
// the story in DIR/tova_data and saves bookmark slot 1 again and again through
// the real save path (page image and state together), each save numbered: the state
// carries the number in Vars(1) and the page image in its colour. It writes
// "ready" on standard output before the first save and runs until killed.
// "check DIR" reads the slot as the reader would and prints the two numbers
// ("dat N bmp M"), or "bad: why" for a file that is not whole. "quick DIR" and
// "check-quick DIR" do the same with the quick slot (qsave.dat, qsave.bmp),
// saved as F5 saves it.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/DataFiles.h"
#include "core/Engine.h"
#include "core/TextCodec.h"
#include "persist/BookmarkFile.h"
#include "persist/Endings.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"

namespace fs = std::filesystem;

namespace {
// The save number as a colour and back: three channels of 0..250 in steps of
// 10 (JPEG-free BMP keeps them exact), numbers up to 26^3.
QColor colourOf(int n) { return QColor(n % 26 * 10, n / 26 % 26 * 10, n / 676 % 26 * 10); }
int numberOf(QRgb c) { return qRed(c) / 10 + qGreen(c) / 10 * 26 + qBlue(c) / 10 * 676; }

// The reader started on the story in root/tova_data, as the program starts.
struct StartedReader {
  // The folder is entered before the engine is made, as the program does.
  explicit StartedReader(const fs::path& root) : entered((fs::current_path(root), true)) {
    engine.dispatch(tova::EventKind::Input, [&] { engine.Form_Load(); });
    engine.dispatch(tova::EventKind::Timer, [&] { engine.Timer2_Timer(); });
  }
  bool entered;
  tova::fake::FakePlatform pf;
  tova::Engine engine{pf.platform};
};

int save(const fs::path& root, bool quick) {
  StartedReader reader(root);
  tova::Engine& engine = reader.engine;
  engine.st.PageNo = 2;
  if (quick && !engine.QuickRefusal().empty()) {
    std::fprintf(stderr, "the quick save is refused: %s\n", tova::toUtf8(engine.QuickRefusal()).c_str());
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  for (int n = 1;; ++n) {
    QImage page(700, 480, QImage::Format_RGB32);
    page.fill(colourOf(n));
    engine.st.PageVars(1) = n;
    engine.imag(11).setPicture(tova::qtp::makePicture(std::move(page)));
    if (quick)
      engine.QuickSave_Click();
    else
      engine.SaveSlotFiles(1);
  }
}

// Records the fifteen endings one by one through the reader's own
// recording, then puts the record back to none, again and again.
int endings(const fs::path& root) {
  StartedReader reader(root);
  tova::Engine& engine = reader.engine;
  const std::u16string record = engine.st.ScenarioDir + u"ch.dat";
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    for (int group = 1; group <= 3; ++group)
      for (int digit = 1; digit <= tova::kEndingGroupSize[group - 1]; ++digit) engine.RecordEnding(group, digit);
    tova::writeFileAtomically(record, tova::formatEndings({0, 0, 0}));
  }
}

// The endings record as the reader reads it: three numbers whose digits are
// each 0 (or none) or 3; prints how many endings it holds.
int checkEndings(const fs::path& root) {
  const fs::path file = root / "tova_data" / "ch.dat";
  if (!fs::exists(file)) {
    std::printf("endings 0\n");
    return 0;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  try {
    const tova::EndingGroups g = tova::parseEndings(s.str());
    for (std::size_t i = 0; i < 3; ++i)
      for (int k = 1; k <= 11; ++k) {
        const char16_t d = tova::endingDigit(g[i], k);
        if (d != u'0' && d != u'3' && d != u' ') {
          std::printf("bad: ch.dat holds a digit that is no ending\n");
          return 1;
        }
      }
    std::printf("endings %d\n", tova::countEndings(g));
  } catch (const std::exception& e) {
    std::printf("bad: ch.dat: %s\n", e.what());
    return 1;
  }
  return 0;
}

int check(const fs::path& root, const std::string& slot) {
  const fs::path data = root / "tova_data";
  const fs::path dat = data / (slot + ".dat"), bmp = data / (slot + ".bmp");
  // As the reader's start does: a save the killed reader had committed is
  // finished first.
  tova::finishInterruptedWrites(data.string());
  int datNo = 0, bmpNo = 0;
  if (fs::exists(dat)) {
    std::ifstream in(dat, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    try {
      datNo = tova::parseBookmark(s.str()).vars[0];
    } catch (const std::exception& e) {
      std::printf("bad: %s.dat: %s\n", slot.c_str(), e.what());
      return 1;
    }
  }
  if (fs::exists(bmp)) {
    QImage page(QString::fromStdString(bmp.string()));
    if (page.isNull() || page.width() != 700 || page.height() != 480) {
      std::printf("bad: %s.bmp does not decode whole\n", slot.c_str());
      return 1;
    }
    bmpNo = numberOf(page.pixel(0, 0));
    if (page.pixel(699, 479) != page.pixel(0, 0)) {
      std::printf("bad: %s.bmp is a mix\n", slot.c_str());
      return 1;
    }
  }
  std::printf("dat %d bmp %d\n", datNo, bmpNo);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s save|check|quick|check-quick|endings|check-endings DIR\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const std::string mode = argv[1];
  if (mode == "save") return save(fs::absolute(argv[2]), false);
  if (mode == "check") return check(fs::absolute(argv[2]), "save1");
  if (mode == "quick") return save(fs::absolute(argv[2]), true);
  if (mode == "check-quick") return check(fs::absolute(argv[2]), "qsave");
  if (mode == "endings") return endings(fs::absolute(argv[2]));
  if (mode == "check-endings") return checkEndings(fs::absolute(argv[2]));
  return 2;
}
