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
  EXPECT_NE(r.ends[0].detail.find("実行時エラー '53'"), std::string::npos) << r.text();
  EXPECT_NE(r.ends[0].detail.find("missing.bmp"), std::string::npos) << r.text();
  EXPECT_EQ(r.problems(), 1);
}

}  // namespace
}  // namespace tova::test
