// SPDX-License-Identifier: Apache-2.0
// zeto-authz diff, authorize --format json and the records of test --format
// json, run as a program on the shop example.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "cli_fixture.h"

namespace {

using ZetoCliTest::CliTest;
using ZetoCliTest::Lines;

// Runs the built program on the shop example and checks exit status, standard output and standard
// error for three JSON-capable commands. The diff tests judge the same 16 cases with current and
// candidate documents: status 0 means no outcome changed, 1 means some did, and usage errors go
// through ExpectError. The authorize and test cases parse the JSON records and check that a secret
// put into the input does not come out again. Counts, names and order are compared literally, so
// an edit to the example's cases or grants has to be followed here.
class ZetoAuthzDiffTest : public CliTest {};

TEST_F(ZetoAuthzDiffTest, PrintsExactlyTheCasesThatCandidatePrivilegesChangeBothWays) {
  // Only the candidate side is named on the command line; --privileges and --metadata are not
  // passed.
  const auto run = Tool(
      {"diff", "--candidate-privileges", Example("privileges-next.json"), Example("cases.json")});
  // Status 1 here reports that differences were found, not that the run broke; the empty standard
  // error below confirms it.
  EXPECT_EQ(1, run.status) << run.err;
  // The whole output is compared, so order counts too. A newly refused case names the missing
  // privilege, object and path, while a newly allowed one has nothing to add. The last line must
  // account for each case: 3 + 13 = 16.
  EXPECT_EQ((Lines{"changed - alice may charge acct-7: allowed -> refused (unauthorized); missing "
                   "Account.Use on acct-7 (path charge.payment.account)",
                   "changed - bob may charge but not on acct-7: refused (unauthorized) -> allowed",
                   "changed - alice may refund on acct-7: allowed -> refused (unauthorized); "
                   "missing Account.Use on acct-7 (path refund.payment.account)",
                   "3 changed, 13 unchanged"}),
            run.OutLines());
  EXPECT_EQ("", run.err);
}

// Control for the test above: with both candidate options given and nothing different, the status
// drops to 0 and the summary line is all that is printed.
TEST_F(ZetoAuthzDiffTest, TheSameDocumentsChangeNothing) {
  const auto run =
      Tool({"diff", "--candidate-privileges", Example("privileges.json"), "--candidate-metadata",
            Example("authz-metadata.json"), Example("cases.json")});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ((Lines{"0 changed, 16 unchanged"}), run.OutLines());
}

TEST_F(ZetoAuthzDiffTest, CandidateMetadataAndTheJsonReport) {
  // The candidate drops the account path of charge: bob's charge passes.
  std::string metadata = ZetoCliTest::ReadWholeFile(Example("authz-metadata.json"));
  // The trailing comma belongs to the erased text; left behind, it would make the candidate
  // invalid JSON.
  const std::string path = "\"charge.payment.account\": [\"Account.Use\"],";
  // Stops the test if the example's spelling or spacing changed; erase() with npos as its position
  // would throw.
  ASSERT_NE(std::string::npos, metadata.find(path));
  metadata.erase(metadata.find(path), path.size());
  const std::string candidate = File("metadata-next.json", metadata);
  const auto run =
      Tool({"diff", "--metadata", Example("authz-metadata.json"), "--candidate-metadata", candidate,
            "--format", "json", Example("cases.json")});
  EXPECT_EQ(1, run.status) << run.err;
  rapidjson::Document report;
  // Fatal on purpose: the indexing below needs a parsed object.
  ASSERT_FALSE(report.Parse(run.out.c_str()).HasParseError()) << run.out;
  // Without the path, bob's charge passes, and so does a charge whose account
  // is not a string (the path that refused it is gone).
  ASSERT_EQ(2u, report["changed"].Size()) << run.out;
  // Entries are taken by position, so the report has to keep this order. The record's own outcome
  // is the current one, and the nested candidate object holds the new one.
  const auto& bob = report["changed"][0];
  EXPECT_STREQ("bob may charge but not on acct-7", bob["name"].GetString());
  EXPECT_STREQ("unauthorized", bob["record"]["outcome"].GetString());
  EXPECT_STREQ("newly_allowed", bob["record"]["candidate"]["direction"].GetString());
  EXPECT_STREQ("allowed", bob["record"]["candidate"]["outcome"].GetString());
  const auto& number = report["changed"][1];
  EXPECT_STREQ("an account must be a string", number["name"].GetString());
  EXPECT_STREQ("argument_extraction", number["record"]["outcome"].GetString());
  EXPECT_STREQ("allowed", number["record"]["candidate"]["outcome"].GetString());
  // Both counts together cover the 16 cases: 2 + 14.
  EXPECT_EQ(2, report["changedCount"].GetInt());
  EXPECT_EQ(14, report["unchangedCount"].GetInt());
}

TEST_F(ZetoAuthzDiffTest, UsageErrors) {
  // Each row pairs a command line with text its error must contain. In the third row "x" names no
  // document made here, yet the complaint is about --format: options are checked before files are
  // read.
  const struct {
    std::vector<std::string> arguments;
    const char* part;
  } cases[] = {
      {{"diff", Example("cases.json")}, "diff needs --candidate-metadata FILE or"},
      {{"diff", "--candidate-privileges", Example("privileges.json")}, "diff needs a CASES.json"},
      {{"diff", "--candidate-privileges", "x", "--format", "tap", Example("cases.json")},
       "--format takes text or json"},
      {{"diff", "--candidate-privileges", "/nonexistent/next.json", Example("cases.json")},
       "/nonexistent/next.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    ExpectError(Tool(c.arguments), c.part);
  }
}

TEST_F(ZetoAuthzDiffTest, AuthorizeFormatJsonPrintsTheRecordWithoutSecrets) {
  const auto run = Tool({"authorize", "--metadata", Example("authz-metadata.json"), "--privileges",
                         Example("privileges.json"), "--operation", "shop.orders.Billing.charge",
                         "--user", "bob", "--input",
                         R"({"payment": {"account": "acct-7", "card": {"$secret": "4111-1111"}}})",
                         "--format", "json"});
  EXPECT_EQ(1, run.status) << run.err;
  // The record must fit on one line, which lets a caller read output line by line.
  ASSERT_EQ(1u, run.OutLines().size()) << run.out;
  // Searching for the first four digits alone also catches a value that is only partly masked.
  EXPECT_EQ(std::string::npos, run.out.find("4111")) << run.out;
  rapidjson::Document record;
  ASSERT_FALSE(record.Parse(run.out.c_str()).HasParseError()) << run.out;
  EXPECT_STREQ("shop.orders.Billing.charge", record["operation"].GetString());
  EXPECT_STREQ("bob", record["user"].GetString());
  EXPECT_STREQ("unauthorized", record["outcome"].GetString());
  EXPECT_STREQ("zeto.authz.error.no.privs", record["reason"].GetString());
  ASSERT_EQ(1u, record["missing"].Size());
  EXPECT_STREQ("acct-7", record["missing"][0]["object"].GetString());
  EXPECT_STREQ("charge.payment.account", record["missing"][0]["path"].GetString());

  // --explain produces text lines, so combining it with JSON is refused rather than one of the two
  // being ignored.
  ExpectError(Tool({"authorize", "--metadata", Example("authz-metadata.json"), "--privileges",
                    Example("privileges.json"), "--operation", "shop.orders.Billing.charge",
                    "--explain", "--format", "json"}),
              "--explain writes text");
}

TEST_F(ZetoAuthzDiffTest, TestFormatJsonCarriesEachCasesRecord) {
  const auto run = Tool({"test", Example("cases.json"), "--format", "json"});
  // Refused calls are among the cases, but status 0 holds as long as each case gets what it
  // expects.
  EXPECT_EQ(0, run.status) << run.err;
  rapidjson::Document report;
  ASSERT_FALSE(report.Parse(run.out.c_str()).HasParseError()) << run.out;
  ASSERT_TRUE(report["cases"].IsArray());
  // Without this count, an empty array would let the loop below pass with nothing checked.
  ASSERT_EQ(16u, report["cases"].Size());
  for (const auto& c : report["cases"].GetArray()) {
    SCOPED_TRACE(c["name"].GetString());
    ASSERT_TRUE(c.HasMember("record"));
    const auto& record = c["record"];
    EXPECT_STREQ(c["operation"].GetString(), record["operation"].GetString());
    // An outcome can be one of several words, a verdict only one of two: "allowed" becomes
    // "forwarded", and others such as "unauthorized" become "refused". The std::string operand
    // makes == compare text instead of pointers.
    EXPECT_STREQ(
        c["got"]["outcome"].GetString() == std::string("allowed") ? "forwarded" : "refused",
        record["verdict"].GetString());
  }
  // The first case's input holds a secret; no record shows it.
  EXPECT_EQ(std::string::npos, run.out.find("4111-1111"));
}

}  // namespace
