// SPDX-License-Identifier: Apache-2.0
// Tests of what --explain says: where each requirement comes from (the
// operation's own list, the package default, a path), what the user holds on
// an object a refused requirement names, paths that reached nothing as notes,
// and the require-user filter in front of the authorization filter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "runner_documents.h"

namespace {

using namespace ZetoCliTest;

class ExplainTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (IsSkipped()) return;
    metadata_ = File("metadata.json", RunnerMetadata());
    privileges_ = File("privileges.json", RunnerPrivileges());
  }

  ProgramRun Authorize(const std::vector<std::string>& call) const {
    std::vector<std::string> arguments = {"authorize",    "--metadata", metadata_,
                                          "--privileges", privileges_,  "--explain"};
    arguments.insert(arguments.end(), call.begin(), call.end());
    return Tool(arguments);
  }

  std::string metadata_;
  std::string privileges_;
};

TEST_F(ExplainTest, RequirementsSayWhereTheyComeFromAndWhatTheUserHolds) {
  const struct {
    std::vector<std::string> call;
    int status;
    Lines tail;  // the lines after "schemes:"
  } cases[] = {
      // The operation's own list; the user holds one of the two privileges.
      // An empty list where an object is named refuses the arguments.
      {{"--operation", "t.pkg.Svc.b", "--user", "u1", "--input", R"({"items": [{"sku": []}]})"},
       1,
       {"requires: unknown; the arguments could not be read",
        "error: path b.items.sku: an empty list names no object"}},
      {{"--operation", "t.pkg.Svc.b", "--user", "u1", "--input", R"({"items": []})"},
       1,
       {"requires: B.Extra, B.Run on t.pkg.Svc.b (own list of t.pkg.Svc.b)",
        "note: path b.items.sku reached nothing",
        "missing: B.Extra on t.pkg.Svc.b (own list of t.pkg.Svc.b); u1 holds B.Run on "
        "t.pkg.Svc.b"}},
      {{"--operation", "t.pkg.Svc.b", "--user", "u1", "--input", R"({"items": [{"sku": "s1"}]})"},
       1,
       {"requires: B.Extra, B.Run on t.pkg.Svc.b (own list of t.pkg.Svc.b)",
        "requires: Sku.Use on s1 (path b.items.sku)",
        "missing: B.Extra on t.pkg.Svc.b (own list of t.pkg.Svc.b); u1 holds B.Run on t.pkg.Svc.b",
        "missing: Sku.Use on s1 (path b.items.sku); u1 holds nothing on s1"}},
      // An operation named only by its paths takes the package default.
      {{"--operation", "t.pkg.Svc.c", "--user", "u1", "--input", R"({"labels": {"l1": true}})"},
       1,
       {"requires: Pkg.Read on t.pkg.Svc.c (default of package t.pkg; t.pkg.Svc.c lists no "
        "privileges of its own)",
        "requires: Label.Apply on l1 (path c.labels.#key)",
        "missing: Label.Apply on l1 (path c.labels.#key); u1 holds nothing on l1"}},
      // A misspelt operation falls back to the package default, and says so.
      {{"--operation", "t.pkg.Svc.aa", "--user", "u1"},
       1,
       {"requires: Pkg.Read on t.pkg.Svc.aa (default of package t.pkg; t.pkg.Svc.aa has no "
        "entry of its own)",
        "missing: Pkg.Read on t.pkg.Svc.aa (default of package t.pkg; t.pkg.Svc.aa has no entry "
        "of its own); u1 holds nothing on t.pkg.Svc.aa"}},
      // A path that reached nothing on an allowed call is a note.
      {{"--operation", "t.pkg.Svc.a", "--user", "u1", "--input", R"({"spec": {}})"},
       0,
       {"requires: A.Run on t.pkg.Svc.a (own list of t.pkg.Svc.a)",
        "note: path a.spec.id reached nothing: Field 'id' not found."}},
      {{"--operation", "t.pkg.Svc.a", "--user", "u1", "--input",
        R"({"spec": {"$optional": null}})"},
       0,
       {"requires: A.Run on t.pkg.Svc.a (own list of t.pkg.Svc.a)",
        "note: path a.spec.id reached nothing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call[1] + " " + c.call.back());
    const ProgramRun run = Authorize(c.call);
    EXPECT_EQ(c.status, run.status) << run.err;
    const Lines lines = run.OutLines();
    Lines tail;
    bool after = false;
    for (const std::string& line : lines) {
      if (after) tail.push_back(line);
      if (line.rfind("schemes: ", 0) == 0) after = true;
    }
    EXPECT_EQ(c.tail, tail) << run.out;
  }
}

TEST_F(ExplainTest, RequireUserPutsTheWholeChainInFront) {
  // Without a user, d (the package default) is refused by the authorization
  // filter; with --require-user already by the filter in front of it, which
  // gives no message.
  const ProgramRun plain = Authorize({"--operation", "t.pkg.Svc.d"});
  EXPECT_EQ(1, plain.status);
  EXPECT_EQ("  zeto.authz.error.no.user: No username in authn data", plain.OutLines().at(1));

  const ProgramRun chain = Authorize({"--operation", "t.pkg.Svc.d", "--require-user"});
  EXPECT_EQ(1, chain.status);
  EXPECT_EQ(
      (Lines{"refused: Unauthorized", "user: none (no authentication data)", "input: struct {}",
             "require-user: t.pkg.Svc requires a caller; the call has none: refused before "
             "authorization",
             "requires: nothing looked at"}),
      chain.OutLines());

  const ProgramRun passed = Authorize({"--operation", "t.pkg.Svc.a", "--require-user", "--user",
                                       "u1", "--input", R"({"spec": {"id": "x"}})"});
  EXPECT_EQ(0, passed.status);
  EXPECT_EQ(
      "require-user: t.pkg.Svc requires a caller; the call has one: passed on to "
      "authorization",
      passed.OutLines().at(3));
}

TEST_F(ExplainTest, RequireUserStopsWhatTheShopLetsThroughWithoutAUser) {
  // shop.catalog.Products.browse declares schemes but no privileges: a call
  // without a user passes the authorization filter alone.
  const std::string shop = File("shop.json", R"({
    "metadata": [")" + Example("authz-metadata.json") +
                                                 R"("],
    "privileges": [")" + Example("privileges.json") +
                                                 R"("],
    "cases": [
      {"name": "browse alone", "operation": "shop.catalog.Products.browse", "expect": "allowed"},
      {"name": "browse in the chain", "operation": "shop.catalog.Products.browse",
       "requireUser": true, "expect": "refused", "error": "Unauthorized", "messages": []},
      {"name": "a user passes the chain", "operation": "shop.catalog.Products.browse",
       "user": "carol", "requireUser": true, "expect": "allowed"},
      {"name": "explicitly alone", "operation": "shop.catalog.Products.browse",
       "requireUser": false, "expect": "allowed"}]})");
  const ProgramRun run = Tool({"test", shop, "--explain"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos,
            run.out.find("  note: nothing is required, so a call without a user passes here "
                         "unless the require-user filter stops it\nok - browse in the chain\n"))
      << run.out;
  EXPECT_NE(std::string::npos,
            run.out.find("  require-user: shop.catalog.Products requires a caller; the call has "
                         "none: refused before authorization\n"));
  EXPECT_EQ("4 passed, 0 failed", run.OutLines().back());

  ExpectError(Tool({"test", File("bad.json", R"({
    "metadata": [")" + Example("authz-metadata.json") +
                                                 R"("],
    "privileges": [")" + Example("privileges.json") +
                                                 R"("],
    "cases": [{"name": "r", "operation": "a.B.c", "requireUser": "yes", "expect": "allowed"}]})")}),
              R"(case 1 ("r"): "requireUser" must be true or false, not a string)");
}

}  // namespace
