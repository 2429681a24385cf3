// The story explorer on a small branching story: the endings and the choices
// that reach them, a line no path reaches, a path that loops, an error, and a
// branch on a held key taken both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Engine.h"
#include "support/Harness.h"
#include "tools/Explorer.h"

namespace tova::test {
namespace {

std::vector<std::string> titleLines() {
  return {":dn", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":　", ":gc492"};
}

tools::ExploreReport exploreStory(const std::vector<std::string>& tail, tools::ExploreOptions options = {}) {
  auto body = titleLines();
  body.insert(body.end(), tail.begin(), tail.end());
  DataFolder folder;
  folder.writeScenario(scenario(body));
  fake::FakePlatform pf;
  tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  return tools::explore(folder.data().string(), services, options);
}

const tools::PathEnd* endAt(const tools::ExploreReport& r, long fileLine) {
  for (const auto& e : r.ends)
    if (e.fileLine == fileLine) return &e;
  return nullptr;
}

std::vector<int> choicesOf(const tools::PathEnd& e) {
  std::vector<int> v;
  for (const auto& d : e.how)
    if (d.kind == tools::Decision::Kind::Choice) v.push_back(d.value);
  return v;
}

// Body lines from 12 (file line 23).
const std::vector<std::string> kBranching = {
    "はじめ。",                         // 12
    ":hf2,右,1,左,0.005",               // 13: right goes on, left to label 5
    "右の道。",                         // 14
    ":e",                               // 15: ending 1
    "だれも読まない行。",               // 16: no path comes here
    ":gc5",                             // 17
    "左の道。",                         // 18
    ":hf2,回る,0.006,終わる,1",         // 19: round to label 6, or on
    "左の終わり。",                     // 20
    ":e",                               // 21: ending 2
    ":gc6",                             // 22
    "ぐるぐる。",                       // 23
    ":gr6",                             // 24: round for ever
};

TEST(Explorer, FindsEndingsUnreachedLinesAndLoops) {
  const auto r = exploreStory(kBranching);
  const std::string all = r.text();
  const auto* first = endAt(r, 11 + 15);
  const auto* second = endAt(r, 11 + 21);
  ASSERT_NE(first, nullptr) << all;
  ASSERT_NE(second, nullptr) << all;
  EXPECT_EQ(first->kind, tools::PathEnd::Kind::Ending);
  EXPECT_EQ(choicesOf(*first), std::vector<int>({1}));
  EXPECT_EQ(choicesOf(*second), std::vector<int>({2, 2}));
  EXPECT_NE(first->detail.find("右の道。"), std::string::npos);

  bool loop = false;
  for (const auto& e : r.ends)
    if (e.kind == tools::PathEnd::Kind::Loop) {
      loop = true;
      EXPECT_EQ(choicesOf(e), std::vector<int>({2, 1})) << all;
    }
  EXPECT_TRUE(loop) << all;
  ASSERT_EQ(r.unreached.size(), 1u) << all;
  EXPECT_EQ(r.unreached[0], std::make_pair(11L + 16, 11L + 16)) << all;
  EXPECT_EQ(r.problems(), 1) << all;
  EXPECT_NE(all.find("tovalune.dat:27: warning: this line is never reached on any path"), std::string::npos) << all;
}

TEST(Explorer, TakesAKeyBranchBothWaysAndReportsAnError) {
  const auto r = exploreStory({
      "はじめ。",      // 12
      ":h3,3",         // 13: with key 3 held, on to line 16
      "キーなし。",    // 14
      ":e",            // 15
      ":fabc",         // 16: a run-time error
      ":e",            // 17
  });
  const std::string all = r.text();
  const auto* plain = endAt(r, 11 + 15);
  const auto* error = endAt(r, 11 + 16);
  ASSERT_NE(plain, nullptr) << all;
  ASSERT_NE(error, nullptr) << all;
  EXPECT_EQ(error->kind, tools::PathEnd::Kind::Error);
  ASSERT_EQ(error->how.size(), 1u);
  EXPECT_EQ(error->how[0].kind, tools::Decision::Kind::Key);
  EXPECT_EQ(error->how[0].value, 1);
  EXPECT_EQ(error->detail.rfind("run-time error 13, ", 0), 0u) << all;
  EXPECT_NE(all.find("tovalune.dat:27: error: run-time error 13"), std::string::npos) << all;
  EXPECT_NE(all.find("key held on line 24"), std::string::npos) << all;
}

// Flags are followed exactly: a flag the story never sets stays 0, so the
// branch on it is never taken and its ending is not reached.
TEST(Explorer, FollowsTheFlagsExactly) {
  const auto r = exploreStory({
      "はじめ。",     // 12
      ":an31",        // 13
      ":ag30,3",      // 14: flag 30 is never set
      "Aの終わり。",  // 15
      ":e",           // 16
      "Bの終わり。",  // 17
      ":e",           // 18
  });
  const std::string all = r.text();
  ASSERT_NE(endAt(r, 11 + 16), nullptr) << all;
  EXPECT_EQ(endAt(r, 11 + 18), nullptr) << all;
  ASSERT_EQ(r.unreached.size(), 1u) << all;
  EXPECT_EQ(r.unreached[0], std::make_pair(11L + 17, 11L + 18)) << all;
}

// Each end at the line that causes it, once.
struct EndCase {
  const char* name;
  std::vector<std::string> tail;
  long line;  // file line
  tools::PathEnd::Kind kind;
  const char* says;
};

class ExplorerEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExplorerEnds, AreReportedOnceAtTheirLine) {
  const EndCase& c = GetParam();
  const auto r = exploreStory(c.tail);
  const std::string all = r.text();
  const auto* end = endAt(r, c.line);
  ASSERT_NE(end, nullptr) << all;
  EXPECT_EQ(end->kind, c.kind) << all;
  EXPECT_NE(end->detail.find(c.says), std::string::npos) << all;
  std::size_t times = 0;
  for (std::size_t at = all.find(c.says); at != std::string::npos; at = all.find(c.says, at + 1)) ++times;
  EXPECT_EQ(times, 1u) << all;
}

std::vector<std::string> choicesInARow(int n) {
  std::vector<std::string> tail{"はじめ。"};
  for (int i = 0; i < n; ++i) tail.push_back(":hf2,甲,1,乙,1");
  tail.push_back(":e");
  return tail;
}

INSTANTIATE_TEST_SUITE_P(
    Explorer, ExplorerEnds,
    ::testing::Values(
        // A jump to a label that is not there: the jump's line, not the title's choice.
        EndCase{"MissingLabel", {"はじめ。", ":hf2,右,1,左,2", ":gr77", "左。", ":e"}, 11 + 14,
                tools::PathEnd::Kind::Error, "label 77 is not defined"},
        EndCase{"MissingChoiceLabel", {"はじめ。", ":hf2,右,1,左,0.077", "右。", ":e"}, 11 + 13,
                tools::PathEnd::Kind::Error, "label 77 is not defined"},
        // A return to the title at its own line, not at the header's end.
        EndCase{"TitleReturn", {"はじめ。", ":hf2,右,1,左,2", ":dr", "左。", ":e"}, 11 + 14,
                tools::PathEnd::Kind::TitleReturn, "returns to the title"},
        // Running past the end: at the last line the path runs.
        EndCase{"RunsPastTheEnd", {"はじめ。", ":hf2,右,1,左,2", ":e", "左の終わり。"}, 11 + 15,
                tools::PathEnd::Kind::Error, "ran past its last line"},
        // A limit of the reader, in words, at the line that crosses it.
        EndCase{"MoreThan100Choices", choicesInARow(101), 11 + 12 + 101, tools::PathEnd::Kind::Error,
                "more than 100 choices and branches taken in one reading"}),
    [](const auto& info) { return std::string(info.param.name); });

// Branches that join again are walked once from where they join: thirty
// choices in a row, each rejoining on the next page, take a few paths per
// choice, not two to the thirtieth.
TEST(Explorer, MergesBranchesThatJoinAgain) {
  std::vector<std::string> tail;
  for (int i = 0; i < 30; ++i) tail.insert(tail.end(), {":hf2,右,1,左,2", "右の道。", "合流。@"});
  tail.insert(tail.end(), {"おわり。", ":e"});
  const auto r = exploreStory(tail);
  const std::string all = r.text();
  EXPECT_FALSE(r.limitReached) << all;
  EXPECT_LE(r.paths, 2 * 30 + 2) << all;
  ASSERT_EQ(r.ends.size(), 1u) << all;
  EXPECT_EQ(r.ends[0].kind, tools::PathEnd::Kind::Ending) << all;
  EXPECT_TRUE(r.unreached.empty()) << all;
}

// A flag set on one branch keeps the branches apart until it is read.
TEST(Explorer, KeepsBranchesApartWhileAFlagDiffers) {
  const auto r = exploreStory({
      "はじめ。",                   // 12
      ":hf2,右,1,左,2",             // 13
      ":an40",                      // 14: only the first choice sets flag 40
      "合流。@",                    // 15
      ":hf2,上,1,下,1",             // 16: the states differ here by flag 40
      ":ag40,3",                    // 17
      "旗なしの終わり。",           // 18
      ":e",                         // 19
      "旗ありの終わり。",           // 20
      ":e",                         // 21
  });
  const std::string all = r.text();
  const auto* with = endAt(r, 11 + 21);
  const auto* without = endAt(r, 11 + 19);
  ASSERT_NE(with, nullptr) << all;
  ASSERT_NE(without, nullptr) << all;
  EXPECT_EQ(choicesOf(*with), std::vector<int>({1, 1})) << all;
  EXPECT_EQ(choicesOf(*without), std::vector<int>({2, 1})) << all;
}

TEST(Explorer, WorksOnACopyAndLeavesThePlayersFilesAlone) {
  auto body = titleLines();
  body.insert(body.end(), {"はじめ。", ":e"});
  DataFolder folder;
  folder.writeScenario(scenario(body));
  fake::FakePlatform pf;
  tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  const auto r = tools::explore(folder.data().string(), services, {});
  EXPECT_EQ(r.ends.size(), 1u) << r.text();
  EXPECT_FALSE(std::filesystem::exists(folder.data() / "Rech.dat"));
}

TEST(Explorer, FollowsOnePathAndTellsEveryStop) {
  tools::ExploreOptions options;
  options.follow = true;
  options.choices = {2, 2};
  std::vector<std::pair<int, int>> stops;
  options.onStop = [&](Engine&, int page, int stop) { stops.emplace_back(page, stop); };
  const auto r = exploreStory(kBranching, options);
  ASSERT_EQ(r.ends.size(), 1u) << r.text();
  EXPECT_EQ(r.ends[0].fileLine, 11 + 21) << r.text();
  // はじめ, the first list, 左の道, the second list, 左の終わり.
  EXPECT_EQ(stops.size(), 5u);
}

}  // namespace
}  // namespace tova::test

namespace tova::test {
namespace {

TEST(Explorer, AStoryThatCannotStartIsAnError) {
  auto body = titleLines();
  body.insert(body.end(), {"はじめ。", ":e"});
  DataFolder folder;
  folder.writeScenario(scenario(body, {"missing.bmp"}));
  fake::FakePlatform pf;
  tools::ExploreServices services{pf.window, pf.fonts, pf.graphics};
  const auto r = tools::explore(folder.data().string(), services, {});
  ASSERT_EQ(r.ends.size(), 1u) << r.text();
  EXPECT_EQ(r.ends[0].kind, tools::PathEnd::Kind::Error);
  // At the header line that names the picture.
  EXPECT_EQ(r.ends[0].fileLine, 7) << r.text();
  EXPECT_NE(r.ends[0].detail.find("run-time error 53"), std::string::npos) << r.text();
  EXPECT_NE(r.ends[0].detail.find("missing.bmp"), std::string::npos) << r.text();
  EXPECT_EQ(r.problems(), 1);
}

}  // namespace
}  // namespace tova::test
