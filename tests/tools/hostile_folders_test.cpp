// The checker and the explorer on data folders an author or a download may
// hand them: links out of the folder and back into it, a FIFO named as a
// picture, a scenario past the reader's size limit, a hundred thousand labels.
// Each ends with its report (never a hang, a throw or a copy of the disk),
// and says what the reader would say.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <QImage>

#include "support/Harness.h"
#include "tools/Explorer.h"
#include "tools/ScenarioCheck.h"

namespace tova::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> withTitle(const std::vector<std::string>& tail) {
  std::vector<std::string> body{":dn", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":gc492"};
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

void writeBitmap(const fs::path& file) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "BMP"));
}

struct Hostile {
  const char* name;
  // Makes the folder; `outside` is a folder beside tova_data.
  std::function<void(DataFolder&, const fs::path& outside)> make;
  const char* checkSays;    // in the checker's report; empty: no errors at all
  const char* exploreSays;  // in the explorer's report; empty: no problems at all
};

class HostileFolders : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileFolders, EachToolEndsWithWhatTheReaderWouldSay) {
  const Hostile& h = GetParam();
  DataFolder folder;
  const fs::path outside = folder.root() / "outside";
  fs::create_directories(outside);
  h.make(folder, outside);

  const auto check = tools::checkFolder(folder.root().string());
  if (*h.checkSays)
    EXPECT_NE(check.text().find(h.checkSays), std::string::npos) << check.text();
  else
    EXPECT_EQ(check.errors(), 0) << check.text();

  fake::FakePlatform pf;
  tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  tools::ExploreReport report;
  EXPECT_NO_THROW(report = tools::explore(folder.data().string(), services, {}));
  if (*h.exploreSays)
    EXPECT_NE(report.text().find(h.exploreSays), std::string::npos) << report.text();
  else
    EXPECT_EQ(report.problems(), 0) << report.text();
  // Nothing was written outside the data folder.
  EXPECT_EQ(namesIn(outside).count("tova_data"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFolders,
    ::testing::Values(
        // A FIFO is never opened (it would wait for a writer for ever): the
        // reader refuses it as no regular file, and so do the tools.
        Hostile{"FifoNamedAsPicture",
                [](DataFolder& f, const fs::path&) {
                  f.writeScenario(scenario(withTitle({":pc1,bg.bmp", "はじめ。", ":e"}), {"bg.bmp"}));
                  ASSERT_EQ(::mkfifo((f.data() / "bg.bmp").c_str(), 0600), 0);
                },
                "\"bg.bmp\" is not a regular file (a FIFO)", "\"bg.bmp\" is not a regular file (a FIFO)"},
        // A picture linked from elsewhere is read through its link, as the
        // reader reads it.
        Hostile{"LinkToAPictureOutside",
                [](DataFolder& f, const fs::path& outside) {
                  writeBitmap(outside / "night.bmp");
                  fs::create_symlink(outside / "night.bmp", f.data() / "bg.bmp");
                  f.writeScenario(scenario(withTitle({":pc1,bg.bmp", "はじめ。", ":e"}), {"bg.bmp"}));
                },
                "", ""},
        // A folder linked from elsewhere that holds a FIFO: nothing of it is
        // copied or opened, its picture is read through the link.
        Hostile{"LinkToAFolderOutside",
                [](DataFolder& f, const fs::path& outside) {
                  writeBitmap(outside / "night.bmp");
                  ASSERT_EQ(::mkfifo((outside / "pipe").c_str(), 0600), 0);
                  fs::create_symlink(outside, f.data() / "art");
                  f.writeScenario(scenario(withTitle({":pc1,art\\night.bmp", "はじめ。", ":e"}), {"art\\night.bmp"}));
                },
                "", ""},
        // A link back up to the folder holding tova_data: no endless copy.
        Hostile{"LinkBackIntoItself",
                [](DataFolder& f, const fs::path&) {
                  fs::create_symlink("..", f.data() / "up");
                  f.writeScenario(scenario(withTitle({"はじめ。", ":e"})));
                },
                "", ""},
        // Past the reader's size limit (a sparse file: its size is all that
        // is looked at): the tools say so, not "no scenario file here".
        Hostile{"ScenarioPastTheSizeLimit",
                [](DataFolder& f, const fs::path&) {
                  f.writeScenario(scenario(withTitle({"はじめ。", ":e"})));
                  fs::resize_file(f.data() / "tovalune.dat", 65ull << 20);
                },
                "tovalune.dat (too large) (run-time error 53)", "tovalune.dat (too large) (run-time error 53)"},
        // A folder, not a file, by the scenario's name.
        Hostile{"ScenarioIsAFolder",
                [](DataFolder& f, const fs::path&) { fs::create_directories(f.data() / "tovalune.dat"); },
                "tovalune.dat (not a regular file)", "tovalune.dat (not a regular file)"},
        // A hundred thousand labels: more lines than the reader holds, said
        // once by the checker and met as the reader's error 9 by the walk at the
        // first label past 800.
        Hostile{"AHundredThousandLabels",
                [](DataFolder& f, const fs::path&) {
                  std::vector<std::string> tail;
                  for (int i = 1; i <= 100000; ++i) tail.push_back(":gc" + std::to_string(i == 492 ? 100001 : i));
                  tail.insert(tail.end(), {"はじめ。", ":e"});
                  f.writeScenario(scenario(withTitle(tail)));
                },
                "the body has 100013 lines; the reader holds 25000 (run-time error 9)", "is outside 0..800"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tova::test
