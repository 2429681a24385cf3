// Read marks survive what a player does to the reader: they are saved at page
// ends every few seconds, a save that fails is told in a box (and on quitting
// the program still quits), and a signal closes the reader as its quit item
// does.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;
namespace fs = std::filesystem;

class ReadMarksSaving : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& body) {
    folder.writeScenario(test::scenario(body));
    reader = std::make_unique<Reader>(folder);
    reader->start();
  }
  fs::path file() { return folder.data() / "Rech.dat"; }
  std::string marks() { return test::readRaw(file()); }
  int marked() {
    const std::string m = marks();
    int n = 0;
    for (char c : m) n += c == 1;
    return n;
  }
  Engine& engine() { return *reader->engine; }
  fake::FakePlatform& pf() { return reader->pf; }
  DataFolder folder;
  std::unique_ptr<Reader> reader;
};

TEST_F(ReadMarksSaving, SavedAtAPageEndAtMostOnceEveryFewSeconds) {
  start({"一頁目の文", "は続く@", "二頁目@", "三頁目@", "四頁目。"});
  // The first page end saves at once (a crash now keeps page 1).
  ASSERT_TRUE(fs::exists(file()));
  const int first = marked();
  EXPECT_GE(first, 2);
  EXPECT_EQ(marks().size(), static_cast<std::size_t>(kMaxLines + 1));

  // The next page end comes a second later: too soon, the file stays.
  pf().clock.now += 1000;
  reader->click();
  EXPECT_NE(reader->drawn().find(u"二頁目"), std::u16string::npos);
  EXPECT_EQ(marked(), first);

  // Five seconds after the last save, the next page end saves again.
  pf().clock.now += Engine::kMarksSaveEveryMs;
  reader->click();
  EXPECT_NE(reader->drawn().find(u"三頁目"), std::u16string::npos);
  EXPECT_EQ(marked(), first + 2);
  // Nothing half written stays beside it.
  for (const auto& name : test::namesIn(folder.data())) EXPECT_NE(name.rfind(std::string(kTempPrefix), 0), 0u);
}

TEST_F(ReadMarksSaving, AFailedSaveOnQuittingIsToldAndTheProgramStillQuits) {
  folder.writeBytes("Rech.dat", std::string(kMaxLines + 1, '\0'));
  fs::permissions(folder.data() / "Rech.dat", fs::perms::owner_read | fs::perms::group_read);
  start({"本文。", "続き。"});
  // The page-end box comes at most once a run; here no page ended.
  ASSERT_TRUE(pf().dialogs.shown.empty());
  reader->click();
  pf().dialogs.answers = {MsgResult::Ok};
  reader->run([this] { engine().Exit1_Click(); });
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  ASSERT_EQ(pf().dialogs.shown.size(), 2u);  // the question, then the failure
  const auto& box = pf().dialogs.shown[1];
  EXPECT_NE(box.text.find(u"既読の記録を保存できませんでした。"), std::u16string::npos) << toUtf8(box.text);
  EXPECT_NE(box.text.find(u"Rech.dat"), std::u16string::npos);
  EXPECT_NE(box.text.find(u"書き込みできません"), std::u16string::npos);
  EXPECT_EQ(box.icon, MsgIcon::Warning);
  EXPECT_EQ(marks(), std::string(kMaxLines + 1, '\0'));  // the old file stays
}

TEST_F(ReadMarksSaving, AFailedSaveAtAPageEndIsToldOnceAndReadingGoesOn) {
  fs::create_directory(folder.data() / "Rech.dat");  // cannot be replaced
  start({"一頁目@", "二頁目@", "三頁目@", "四頁目@", "五頁目。"});
  ASSERT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_NE(pf().dialogs.shown[0].text.find(u"既読の記録を保存できませんでした。"), std::u16string::npos);
  for (int i = 0; i < 4; ++i) {
    pf().clock.now += Engine::kMarksSaveEveryMs;
    reader->click();
  }
  EXPECT_FALSE(engine().ended());
  EXPECT_EQ(pf().dialogs.shown.size(), 1u);
  EXPECT_NE(reader->drawn().find(u"五頁目"), std::u16string::npos);
}

TEST_F(ReadMarksSaving, ASignalClosesAsTheQuitItemDoesWithoutAsking) {
  start({"本文。", "続き。", "三つ目。"});
  reader->click();
  engine().SignalClose();
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_TRUE(pf().dialogs.shown.empty());
  EXPECT_TRUE(pf().window.closed);
  EXPECT_GE(marked(), 2);

  // During a step (here a long wait), it closes right after the wait it came
  // in; a save that fails then waits for nobody's answer.
  reader.reset();
  fs::remove(file());
  fs::create_directory(file());
  start({"本文。", ":w30000", "続き。"});
  bool sent = false;
  pf().clock.onWait = [&, this](std::uint32_t) {
    if (!sent) engine().SignalClose();
    sent = true;
  };
  const std::uint32_t t0 = pf().clock.now;
  reader->click();
  EXPECT_TRUE(engine().ended());
  EXPECT_EQ(engine().exitCode(), 0);
  EXPECT_LT(pf().clock.now - t0, 1000u);
  EXPECT_TRUE(pf().dialogs.shown.empty());
}

// A signal in the middle of what the player is doing closes the reader as the
// quit item does: the read marks are saved, no bookmark is half written, the
// screen mode is given back, nobody is asked.
TEST_F(ReadMarksSaving, ASignalAnywhereClosesWithNothingLost) {
  const struct {
    const char* name;
    std::function<void(Reader&)> before;  // brings the reader there, and may send the signal itself
  } cases[] = {
      {"the bookmark screen open", [](Reader& r) { r.run([&r] { r.engine->menus["save"].onClick(); }); }},
      {"full screen", [](Reader& r) { r.run([&r] { r.engine->menus["Zengamen640480"].onClick(); }); }},
      {"a transition", [](Reader& r) {
         bool sent = false;
         r.pf.clock.onWait = [&r, sent](std::uint32_t) mutable {
           if (!sent) r.engine->SignalClose();
           sent = true;
         };
         r.click();  // page 3 begins with a dissolve
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reader.reset();
    std::error_code ec;
    fs::remove(file(), ec);
    QImage bg(640, 480, QImage::Format_RGB32);
    bg.fill(Qt::blue);
    folder.writePicture("bg.bmp", bg, "BMP");
    folder.writeScenario(test::scenario({"一頁。@", "二頁。@", ":p1,4", "三頁。", ":e"}, {"bg.bmp"}));
    reader = std::make_unique<Reader>(folder);
    reader->start();
    reader->click();  // page 2: bookmarks may be taken
    c.before(*reader);
    if (!engine().ended()) engine().SignalClose();
    EXPECT_TRUE(engine().ended());
    EXPECT_EQ(engine().exitCode(), 0);
    EXPECT_TRUE(pf().dialogs.shown.empty());
    EXPECT_GE(marked(), 2);
    EXPECT_EQ(pf().window.displayWidth(), pf().window.desktopWidth()) << "the screen mode is given back";
    for (const auto& e : fs::directory_iterator(folder.data())) {
      const std::string name = e.path().filename().string();
      EXPECT_NE(name.rfind("save", 0), 0u) << name;
      EXPECT_NE(name.rfind(std::string(kTempPrefix), 0), 0u) << name;
    }
  }
}

}  // namespace
}  // namespace tova
