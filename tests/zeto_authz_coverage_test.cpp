// SPDX-License-Identifier: Apache-2.0
// Tests of `zeto-authz test --coverage`: on a suite with known holes, the
// uncovered operations, paths and privileges are named exactly, the
// percentages are right, and --threshold decides the exit status.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "cli_fixture.h"
#include "runner_documents.h"

namespace {

using namespace ZetoCliTest;

// Calls a (allowed: covers a, a.spec.id, A.Run, Id.Use), b without a user
// (refused before any check: covers b and b.items.sku, no privilege) and c
// with no label (allowed: covers c and the package default, not
// c.labels.#key). Nothing calls d.
const char kHoleyCases[] = R"(
  {"name": "u1 runs a on x", "operation": "t.pkg.Svc.a", "user": "u1",
   "input": {"spec": {"id": "x"}}, "expect": "allowed"},
  {"name": "b needs a user", "operation": "t.pkg.Svc.b", "input": {"items": [{"sku": "s1"}]},
   "expect": "refused", "messages": ["zeto.authz.error.no.user"]},
  {"name": "u1 reads c", "operation": "t.pkg.Svc.c", "user": "u1", "input": {"labels": {}},
   "expect": "allowed"})";

// Every test drives the command-line tool through Tool or Test and checks its exit status and
// output. SetUp gives each one fresh metadata, privileges and holey cases.
class CoverageTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so without this check the
    // files would still be written for a skipped test.
    if (IsSkipped()) return;
    File("metadata.json", RunnerMetadata());
    File("privileges.json", RunnerPrivileges());
    cases_ = File("cases.json", RunnerCases(kHoleyCases));
  }

  // Puts the subcommand and the fixture's case file ahead of the extra arguments, so
  // {"--coverage"} becomes test, cases_, --coverage. Tests that need another case file call Tool
  // directly.
  ProgramRun Test(std::vector<std::string> extra) const {
    extra.insert(extra.begin(), {"test", cases_});
    return Tool(extra);
  }

  std::string cases_;
};

TEST_F(CoverageTest, TextReportNamesEveryHoleAndPercentage) {
  const ProgramRun run = Test({"--coverage"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  // The comparison is line by line, so order matters: within each kind the holes come first, then
  // the covered items. Each total is the sum of both groups, as in 4 + 3 = 7 privileges. The first
  // four lines are reused below for the run without --coverage.
  const Lines expected = {
      "ok - u1 runs a on x",
      "ok - b needs a user",
      "ok - u1 reads c",
      "3 passed, 0 failed",
      "coverage of operations: 3 of 4 (75.0%)",
      "  not covered: t.pkg.Svc.d",
      "  covered: t.pkg.Svc.a",
      "  covered: t.pkg.Svc.b",
      "  covered: t.pkg.Svc.c",
      "coverage of paths: 2 of 3 (66.7%)",
      "  not covered: c.labels.#key (t.pkg.Svc.c)",
      "  covered: a.spec.id (t.pkg.Svc.a)",
      "  covered: b.items.sku (t.pkg.Svc.b)",
      "coverage of privileges: 3 of 7 (42.9%)",
      "  not covered: B.Extra (own list of t.pkg.Svc.b)",
      "  not covered: B.Run (own list of t.pkg.Svc.b)",
      "  not covered: Sku.Use (path b.items.sku of t.pkg.Svc.b)",
      "  not covered: Label.Apply (path c.labels.#key of t.pkg.Svc.c)",
      "  covered: A.Run (own list of t.pkg.Svc.a)",
      "  covered: Pkg.Read (default of package t.pkg)",
      "  covered: Id.Use (path a.spec.id of t.pkg.Svc.a)",
  };
  EXPECT_EQ(expected, run.OutLines());
  EXPECT_EQ("", run.err);

  // Without --coverage, only the cases.
  EXPECT_EQ(Lines(expected.begin(), expected.begin() + 4), Test({}).OutLines());
}

TEST_F(CoverageTest, ThresholdDecidesTheExitStatus) {
  // The lowest kind is privileges, 3 of 7 = 42.857...%.
  const struct {
    // 42.8 and 42.9 bracket the exact 42.857...%. The report prints 42.9%, yet a threshold of 42.9
    // is not met, so the comparison must use the unrounded share.
    std::string threshold;
    int status;
    // Names only the kinds that fall short, in report order: at 70, operations with 75.0% are left
    // out. It must be the last line of output.
    std::string verdict;
  } cases[] = {
      {"0", 0, "coverage threshold 0.0%: met"},
      {"42.8", 0, "coverage threshold 42.8%: met"},
      {"42.9", 1, "coverage threshold 42.9%: not met by privileges 42.9%"},
      {"70", 1, "coverage threshold 70.0%: not met by paths 66.7%, privileges 42.9%"},
      {"100", 1,
       "coverage threshold 100.0%: not met by operations 75.0%, paths 66.7%, privileges 42.9%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    const ProgramRun run = Test({"--threshold", c.threshold});  // implies --coverage
    EXPECT_EQ(c.status, run.status) << run.err;
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_EQ(c.verdict, run.OutLines().back());
  }
  // Just outside each end of the range, then text that is not wholly a number, a missing leading
  // digit and an empty argument.
  for (const char* bad : {"101", "-1", "abc", "5%", ".5", ""}) {
    SCOPED_TRACE(bad);
    ExpectError(Test({"--threshold", bad}), "--threshold takes a percentage from 0 to 100");
  }
}

TEST_F(CoverageTest, FailedCaseFailsTheRunWhateverTheCoverage) {
  // The appended text starts with a comma because it continues the case list. The new case expects
  // "allowed" where u1 is refused, so it fails.
  const std::string cases = File("failing.json", RunnerCases(std::string(kHoleyCases) + R"(,
    {"name": "u1 may not run b", "operation": "t.pkg.Svc.b", "user": "u1", "expect": "allowed"})"));
  const ProgramRun run = Tool({"test", cases, "--threshold", "0"});
  // A threshold of 0 is met by any coverage, so the status 1 can only come from the failed case.
  EXPECT_EQ(1, run.status);
  // The refused check of b now covers b's own privileges.
  EXPECT_NE(std::string::npos, run.out.find("coverage of privileges: 5 of 7 (71.4%)")) << run.out;
  // B.Extra and B.Run raise the count from 3 to 5. Sku.Use stays uncovered, as the added case
  // supplies no items.
  EXPECT_NE(std::string::npos, run.out.find("  covered: B.Extra (own list of t.pkg.Svc.b)"));
}

TEST_F(CoverageTest, RunLimitsCoverageToTheSelectedCases) {
  const ProgramRun run = Test({"--coverage", "--run", "^u1 runs"});
  EXPECT_EQ(0, run.status) << run.err;
  const Lines lines = run.OutLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("ok - u1 runs a on x", lines[0]);
  EXPECT_EQ("1 passed, 0 failed", lines[1]);
  // The total stays at 4: leaving out cases lowers what is covered, not what there is to cover.
  EXPECT_EQ("coverage of operations: 1 of 4 (25.0%)", lines[2]);
}

TEST_F(CoverageTest, JsonCoverageParsesBackWithTheSameFigures) {
  const ProgramRun run = Test({"--coverage-format", "json", "--threshold", "50"});
  EXPECT_EQ(1, run.status);
  const std::string summary = "3 passed, 0 failed\n";
  // The JSON starts right after the summary line. Parse accepts only whitespace after the root
  // value, so any text printed behind the JSON would fail the test.
  const std::size_t start = run.out.find(summary);
  ASSERT_NE(std::string::npos, start) << run.out;
  rapidjson::Document document;
  document.Parse(run.out.c_str() + start + summary.size());
  ASSERT_FALSE(document.HasParseError()) << run.out;

  const struct {
    const char* kind;
    unsigned covered;
    unsigned total;
    // Rounded to one decimal as in the text report: 2 of 3 is 66.7 here, not 66.666...
    double percent;
    std::vector<std::string> uncovered;  // operation, path or privilege, in order
  } kinds[] = {
      {"operations", 3, 4, 75.0, {"t.pkg.Svc.d"}},
      {"paths", 2, 3, 66.7, {"c.labels.#key"}},
      {"privileges", 3, 7, 42.9, {"B.Extra", "B.Run", "Sku.Use", "Label.Apply"}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    // RapidJSON's operator[] asserts on a missing member, so its presence is checked first.
    ASSERT_TRUE(document.HasMember(k.kind));
    const rapidjson::Value& kind = document[k.kind];
    EXPECT_EQ(k.covered, kind["covered"].GetUint());
    EXPECT_EQ(k.total, kind["total"].GetUint());
    EXPECT_DOUBLE_EQ(k.percent, kind["percent"].GetDouble());
    std::vector<std::string> uncovered;
    for (const rapidjson::Value& item : kind["items"].GetArray()) {
      if (item["covered"].GetBool()) continue;
      // Goes from the narrowest member to the widest, so a privilege item that also names its path
      // or operation is still read as a privilege.
      const char* field = item.HasMember("privilege") ? "privilege"
                          : item.HasMember("path")    ? "path"
                                                      : "operation";
      uncovered.push_back(item[field].GetString());
    }
    EXPECT_EQ(k.uncovered, uncovered);
  }
  // Index 5 follows from the report order: four uncovered privileges, then A.Run at 4 and Pkg.Read
  // at 5. A change to the fixture's privileges or to what the cases cover can shift it.
  const rapidjson::Value& defaultItem = document["privileges"]["items"][5];
  EXPECT_STREQ("Pkg.Read", defaultItem["privilege"].GetString());
  EXPECT_STREQ("package-default", defaultItem["origin"].GetString());
  EXPECT_STREQ("t.pkg", defaultItem["package"].GetString());
  EXPECT_EQ(50.0, document["threshold"].GetDouble());
  EXPECT_FALSE(document["thresholdMet"].GetBool());
}

TEST_F(CoverageTest, ShopExampleIsWhollyCovered) {
  const ProgramRun run = Tool({"test", Example("cases.json"), "--threshold", "100"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  for (const char* line :
       {"coverage of operations: 6 of 6 (100.0%)", "coverage of paths: 5 of 5 (100.0%)",
        "coverage of privileges: 10 of 10 (100.0%)", "coverage threshold 100.0%: met"}) {
    // The newlines on both sides force a match of the whole line, not of a part of a longer one.
    EXPECT_NE(std::string::npos, run.out.find(std::string("\n") + line + "\n")) << line;
  }
  EXPECT_EQ(std::string::npos, run.out.find("not covered")) << run.out;
}

}  // namespace
