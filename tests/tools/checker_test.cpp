// The scenario checker on small scenarios with one fault each: the line it
// names and what it says.
#include <gtest/gtest.h>

#include <set>

#include <QImage>

#include "support/Harness.h"
#include "script/CommandTable.h"
#include "tools/CheckLine.h"
#include "tools/ScenarioCheck.h"

namespace tova::test {
namespace {

using tools::Severity;

// A scenario the checker has nothing to say about; test::scenario() puts 11
// header lines before the body, so body line k is file line 11 + k.
std::vector<std::string> goodBody() {
  return {":dn", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　ここは題名に戻ると置き換わる",
          ":gc492", "はじめ。", ":e"};
}

// The body with `lines` put before body line 13 (the ":e").
std::vector<std::string> bodyWith(const std::vector<std::string>& lines) {
  auto body = goodBody();
  body.insert(body.end() - 1, lines.begin(), lines.end());
  return body;
}

std::string findingsText(const tools::CheckReport& r) { return r.text(); }

TEST(Checker, AGoodScenarioHasNothingToReport) {
  DataFolder folder;
  folder.writeScenario(scenario(goodBody()));
  const auto report = tools::checkFolder(folder.root().string());
  EXPECT_EQ(report.findings.size(), 0u) << findingsText(report);
  EXPECT_EQ(report.bodyLines, 13);
}

struct Fault {
  const char* name;
  std::vector<std::string> lines;  // put before the final ":e" (body line 13 = file line 24)
  long line;                       // file line of the finding
  Severity severity;
  const char* says;
};

class CheckerFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(CheckerFaults, NamesTheLineAndTheFault) {
  const Fault& f = GetParam();
  DataFolder folder;
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  folder.writePicture("bg_night.bmp", picture, "BMP");
  folder.writeScenario(scenario(bodyWith(f.lines)));
  const auto report = tools::checkFolder(folder.root().string());
  bool found = false;
  for (const auto& finding : report.findings)
    if (finding.line == f.line && finding.severity == f.severity && finding.message.find(f.says) != std::string::npos)
      found = true;
  EXPECT_TRUE(found) << "expected line " << f.line << " to say: " << f.says << "\ngot:\n" << report.text();
  EXPECT_EQ(report.errors() > 0, f.severity == Severity::Error) << report.text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckerFaults,
    ::testing::Values(
        Fault{"NotANumber", {":fabc"}, 24, Severity::Error, "must be a number, not \"abc\" (run-time error 13)"},
        Fault{"SlotOutOfRange", {":p12,0"}, 24, Severity::Error, "outside 0..11 (run-time error 9)"},
        Fault{"MissingLabel", {":gr7"}, 24, Severity::Error, "label 7 is not defined"},
        Fault{"JumpOfZero", {":g0"}, 24, Severity::Error, "of 0 lines"},
        Fault{"JumpPastTheEnd", {":g30"}, 24, Severity::Error, "outside the scenario's 14 lines"},
        Fault{"UnknownLetter", {":z1"}, 24, Severity::Warning, "no command letter"},
        Fault{"MisspelledPicture", {":pc1,bg_nite.bmp"}, 24, Severity::Error, "did you mean \"bg_night.bmp\""},
        Fault{"MusicNotInHeader", {":m3,0"}, 24, Severity::Error, "not in the header's list of 0 MIDI files"},
        Fault{"ChoiceWithoutTarget", {":hf2,はい,1,いいえ"}, 24, Severity::Error, "gives 1 text and target pairs"},
        Fault{"ChoiceToMissingLabel", {":hf1,はい,0.009", "x。"}, 24, Severity::Error, "label 9 is not defined"},
        Fault{"ElevenChoices", {":hf11,a,1"}, 24, Severity::Error, "1..10 choices"},
        Fault{"BadColour", {":c&hzz"}, 24, Severity::Error, "the colour of \":c\" must be a number"},
        Fault{"FlagOutOfRange", {":an801"}, 24, Severity::Error, "outside 0..800"},
        Fault{"SlideOfNoSteps", {":osあ,0,10,0,10,0,5"}, 24, Severity::Error, "divides by zero"},
        Fault{"DuplicateLabel", {":gc492"}, 24, Severity::Error, "label 492 is defined twice (first on line 22)"},
        Fault{"UnreachableLines", {":g3", "とどかない。", "ここも。"}, 25, Severity::Warning,
              "lines 25 to 26 can never be reached"},
        Fault{"CalibrationWithoutPicture", {":dg"}, 24, Severity::Error, "jpcheck.dat"},
        Fault{"FlagTestedButNeverSet", {":an31", ":ag31,1", ":ag30,2", "x。"}, 26, Severity::Warning,
              "flag 30 is tested here but never set"},
        Fault{"FlagSetButNeverTested", {":an31", ":ag30,2", ":an30"}, 24, Severity::Warning,
              "flag 31 is set here but never tested"},
        Fault{"MissingOperand", {":p2"}, 24, Severity::Warning, "the transition is missing; the reader reads it as 0"},
        Fault{"MoreThan25000Lines", std::vector<std::string>(25000, "x。"), 11 + 25001, Severity::Error,
              "the reader holds 25000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The endings record is made by the reader: ":dc" needs no "ch.dat". The
// reader's own flags (the endings' 1..19 with ":dc", 491, 492) are set and
// read by the reader, so neither flag warning is given for them.
TEST(Checker, EndingsWithoutTheRecordFileAndTheReadersFlags) {
  DataFolder folder;
  folder.writeScenario(scenario(bodyWith({":dc1", ":ag17,2", "x。", ":dc2,1,3", ":an491", ":dc3"})));
  const auto report = tools::checkFolder(folder.root().string());
  EXPECT_EQ(report.findings.size(), 0u) << report.text();
}

// The scenario file itself, of any name, as the chooser opens it.
TEST(Checker, TakesTheScenarioFileItself) {
  DataFolder folder;
  folder.writeScenario(scenario(bodyWith({":g0"})), "chap.txt");
  const std::string path = (folder.data() / "chap.txt").string();
  const auto report = tools::checkFile(path);
  EXPECT_EQ(report.file, path);
  ASSERT_EQ(report.errors(), 1) << report.text();
  EXPECT_NE(report.text().find(path + ":24: error: "), std::string::npos) << report.text();
}

TEST(Checker, WarnsOfAnEndingRecordingWithoutADigit) {
  DataFolder folder;
  folder.writeBytes("ch.dat", "0,0,0\r\n");
  folder.writeScenario(scenario(bodyWith({":dc2,1", ":dc2,2,0", ":dc2,3,1"})));
  const auto report = tools::checkFolder(folder.root().string());
  std::set<long> warned;
  for (const auto& finding : report.findings)
    if (finding.severity == Severity::Warning && finding.message.find("records nothing") != std::string::npos)
      warned.insert(finding.line);
  EXPECT_EQ(warned, (std::set<long>{24, 25})) << report.text();
  EXPECT_EQ(report.errors(), 0) << report.text();
}

TEST(Checker, ReportsAFileSavedAsUtf8WithLfAndHowToConvert) {
  DataFolder folder;
  std::string text;
  for (const auto& l : scenario(goodBody())) text += l + "\n";
  folder.writeBytes("tovalune.dat", text);
  const auto report = tools::checkFolder(folder.root().string());
  const std::string all = report.text();
  EXPECT_NE(all.find("tovalune.dat:1: error: the file is UTF-8"), std::string::npos) << all;
  EXPECT_NE(all.find("iconv -f UTF-8 -t CP932"), std::string::npos) << all;
  EXPECT_NE(all.find(":1: warning: lines end with LF alone"), std::string::npos) << all;
  // The rest is still checked: the text decodes as UTF-8 and is fine.
  EXPECT_EQ(report.errors(), 1) << all;
}

TEST(Checker, HeaderFaults) {
  DataFolder folder;
  auto lines = scenario(goodBody(), {"bg_sky.bmp"}, {"title.mid"});
  lines[0] = "sm";
  folder.writeScenario(lines);
  const auto report = tools::checkFolder(folder.root().string());
  const std::string all = report.text();
  EXPECT_NE(all.find(":1: error: the first line must read \"sn\""), std::string::npos) << all;
  EXPECT_NE(all.find(":5: error: \"title.mid\" is not in the data folder"), std::string::npos) << all;
  EXPECT_NE(all.find(":8: error: \"bg_sky.bmp\" is not in the data folder"), std::string::npos) << all;
}

TEST(Checker, TitleConventions) {
  DataFolder folder;
  auto body = goodBody();
  body[0] = ":r no read-back here";
  body[9] = "十行目に本文。";
  body[10] = ":gc491";
  body[12] = "おわり。";
  folder.writeScenario(scenario(body));
  const std::string all = tools::checkFolder(folder.root().string()).text();
  EXPECT_NE(all.find(":21: warning: a return to the title replaces body line 10 with \":gr492\", but no"),
            std::string::npos) << all;
  EXPECT_NE(all.find(":21: warning: a return to the title replaces body line 10 with \":gr492\"; keep a comment"),
            std::string::npos) << all;
  EXPECT_NE(all.find("never runs \":dn\""), std::string::npos) << all;
  EXPECT_NE(all.find(":24: warning: the story runs past the last line here"), std::string::npos) << all;
  EXPECT_NE(all.find(":24: warning: the scenario should end with \":e\""), std::string::npos) << all;
}

TEST(Checker, NoScenarioFile) {
  DataFolder folder;
  const auto report = tools::checkFolder(folder.root().string());
  EXPECT_EQ(report.errors(), 1);
  EXPECT_NE(report.text().find("tova_data/tovalune.dat: error: no scenario file"), std::string::npos) << report.text();
}

// The interpreter's table is the one list of command letters: a command added
// there without a rule of the checker (or a rule left behind for a command
// that is gone) fails here.
TEST(Checker, HasARuleForEveryCommandOfTheInterpreterAndNoOther) {
  std::set<char16_t> table, rules;
  for (const CommandLetter& c : CommandTable()) {
    EXPECT_TRUE(table.insert(c.letter).second) << "letter listed twice: " << int(c.letter);
    // The interpreter compares the letter in lower case: an upper-case entry never matches.
    EXPECT_FALSE(c.letter >= u'A' && c.letter <= u'Z') << "upper-case letter " << char(c.letter);
  }
  for (char16_t l : tools::CheckedCommandLetters())
    EXPECT_TRUE(rules.insert(l).second) << "rule listed twice: " << int(l);
  EXPECT_FALSE(table.empty());
  EXPECT_EQ(table, rules);
}

}  // namespace
}  // namespace tova::test
