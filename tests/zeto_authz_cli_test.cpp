// SPDX-License-Identifier: Apache-2.0
// Tests of zeto-authz as a program: the built binary is run with arguments
// and its standard output, standard error and exit status are compared.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/version.h"
#include "cli_fixture.h"

namespace {

using namespace ZetoCliTest;
using ToolRun = ProgramRun;

// Pins down the exact lines and exit statuses of the subcommands authorize, test, check-metadata
// and check-privileges. Status 0 stands for an allowed call or a clean load, 1 for a refusal, a
// failed case or a checked document that does not load, and 2 for a file that cannot be read.
// Authorize supplies the shop example's documents, so a test adds only its own call, and InputLine
// picks the explained input from the result. Tests that need other documents write them with File.
// Much of the output is compared word for word, so a change of wording in the tool has to be made
// here too.
class ZetoAuthzCliTest : public CliTest {
 protected:
  // authorize on the shop example, with `extra` arguments.
  ToolRun Authorize(const std::vector<std::string>& extra) const {
    // The subcommand comes first and the caller's options last. The scheme has to be the one the
    // example metadata gives to shop.catalog.Products.browse, because many tests call that
    // operation without a user and expect it to be allowed.
    std::vector<std::string> arguments = {"authorize",
                                          "--metadata",
                                          Example("authz-metadata.json"),
                                          "--privileges",
                                          Example("privileges.json"),
                                          "--no-authentication-scheme",
                                          "com.example.noauth"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Tool(arguments);
  }

  // The "input:" line of an --explain run.
  static std::string InputLine(const ToolRun& run) {
    // The line is searched for, since the decision and the user line precede it. Calling rfind
    // with position 0 looks only at the start of the line, so it is a prefix test.
    for (const std::string& line : run.OutLines()) {
      if (line.rfind("input: ", 0) == 0) return line;
    }
    // A marker instead of an empty text, so that a failed comparison says the line was absent.
    return "(no input line)";
  }
};

TEST_F(ZetoAuthzCliTest, HelpAndVersionGoToStandardOutput) {
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(0, help.status);
  // Only the beginning is fixed; the rest of the usage text may change without touching this test.
  EXPECT_EQ(0u, help.out.rfind("Usage:\n  zeto-authz check-metadata", 0)) << help.out;
  // Help that was asked for is a result, so nothing goes to standard error.
  EXPECT_EQ("", help.err);
  // A subcommand's --help is its own usage.
  const ToolRun authorize = Tool({"authorize", "--help"});
  EXPECT_EQ(0, authorize.status);
  EXPECT_EQ(0u, authorize.out.rfind("Usage:\n  zeto-authz authorize --metadata", 0))
      << authorize.out;

  const ToolRun version = Tool({"--version"});
  EXPECT_EQ(0, version.status);
  // Takes the number from the library the test is built with, so a new version needs no edit here.
  EXPECT_EQ(std::string("zeto-authz ") + Zeto::Authz::Version() + "\n", version.out);
}

TEST_F(ZetoAuthzCliTest, UsageErrorsExitWithTwoAndOneLine) {
  const std::string meta = Example("authz-metadata.json");
  const std::string privs = Example("privileges.json");
  // The authorize rows are complete except for the one thing they test, so no other complaint can
  // come first. The name a.B.c need not exist in the metadata: it only has the form
  // INTERFACE.METHOD, which "charge" lacks for want of a dot.
  const struct {
    std::vector<std::string> arguments;
    std::string part;
  } cases[] = {
      {{}, "no subcommand given"},
      {{"deploy"}, "unknown subcommand 'deploy'"},
      {{"check-metadata"}, "check-metadata needs at least one FILE"},
      {{"check-privileges", "--explain", privs}, "unknown option '--explain' for check-privileges"},
      {{"test"}, "test needs a CASES.json file"},
      {{"test", "a.json", "b.json"}, "test takes one cases file"},
      {{"authorize", "--privileges", privs, "--operation", "a.B.c"}, "authorize needs --metadata"},
      {{"authorize", "--metadata", meta, "--operation", "a.B.c"}, "authorize needs --privileges"},
      {{"authorize", "--metadata", meta, "--privileges", privs}, "authorize needs --operation"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation", "charge"},
       "--operation takes INTERFACE.METHOD"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation", "a.B.c", "--detail",
        "2"},
       "--detail takes 0 or 1"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation", "a.B.c",
        "--log-level=high"},
       "--log-level takes a level number"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation", "a.B.c", "--user",
        "u1", "--user", "u2"},
       "--user given twice"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation"},
       "--operation needs a value"},
      {{"authorize", "--metadata", meta, "--privileges", privs, "--operation", "a.B.c",
        "--frobnicate=1"},
       "unknown option '--frobnicate' for authorize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const ToolRun run = Tool(c.arguments);
    ExpectError(run, c.part);
    // Wrong usage also points the reader to the help text, whichever subcommand was named.
    EXPECT_NE(std::string::npos, run.err.find("(see zeto-authz --help)"));
  }
}

TEST_F(ZetoAuthzCliTest, ExampleCasesAllPass) {
  const ToolRun run = Tool({"test", Example("cases.json")});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const Lines lines = run.OutLines();
  // Fatal, because back() needs a line and size() - 1 would wrap around to a huge number on an
  // empty list.
  ASSERT_FALSE(lines.empty());
  // Leaves out the last line, which is the summary. Writing i + 1 < size() avoids a subtraction on
  // an unsigned number.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(0u, lines[i].rfind("ok - ", 0)) << lines[i];
  // The count comes from the output itself: six lines mean five cases and "5 passed, 0 failed".
  // Cases can be added to the example without an edit here.
  EXPECT_EQ(std::to_string(lines.size() - 1) + " passed, 0 failed", lines.back());
  EXPECT_EQ("", run.err);
}

TEST_F(ZetoAuthzCliTest, CasesRunnerReportsWhatDiffered) {
  // The first case passes and each of the other four is wrong in one respect. "wrong outcome" has
  // no user. "wrong error" is refused as expected, but with OperationNotFound. "wrong messages"
  // matches in outcome and error and differs only in the message id. "refusal expected" calls an
  // operation that is open to anyone. The raw text is interrupted twice to insert the paths of the
  // example documents.
  const std::string cases = File("cases.json", R"({
    "metadata": [")" + Example("authz-metadata.json") +
                                                   R"("],
    "privileges": [")" + Example("privileges.json") +
                                                   R"("],
    "noAuthenticationScheme": "com.example.noauth",
    "cases": [
      {"name": "passes", "operation": "shop.orders.Billing.charge", "user": "alice",
       "input": {"payment": {"account": "acct-7"}}, "expect": "allowed"},
      {"name": "wrong outcome", "operation": "shop.orders.Billing.charge",
       "input": {"payment": {"account": "acct-7"}}, "expect": "allowed"},
      {"name": "wrong error", "operation": "shop.internal.Debug.dump", "user": "alice",
       "expect": "refused", "error": "Unauthorized"},
      {"name": "wrong messages", "operation": "shop.orders.Billing.charge", "user": "bob",
       "input": {"payment": {"account": "acct-7"}}, "expect": "refused", "error": "Unauthorized",
       "messages": ["zeto.authz.error.no.user"]},
      {"name": "refusal expected", "operation": "shop.catalog.Products.browse", "expect": "refused"}
    ]})");
  const ToolRun run = Tool({"test", cases});
  // The file is well formed and its documents load; the status is 1 only because cases failed.
  EXPECT_EQ(1, run.status) << run.err;
  // Each failure is followed by its explanation, indented; here only the
  // case lines.
  Lines caseLines;
  for (const std::string& line : run.OutLines()) {
    // Explanation lines are told from case lines by their two leading spaces alone.
    if (line.rfind("  ", 0) != 0) caseLines.push_back(line);
  }
  // The lines follow the order of the cases in the file, and the totals come last. The parentheses
  // protect the commas in the braces from the macro.
  EXPECT_EQ(
      (Lines{"ok - passes",
             "not ok - wrong outcome: expected allowed, got refused: Unauthorized "
             "[zeto.authz.error.no.user]",
             "not ok - wrong error: expected error Unauthorized, got OperationNotFound",
             "not ok - wrong messages: expected messages [zeto.authz.error.no.user], got "
             "[zeto.authz.error.no.privs]",
             "not ok - refusal expected: expected refused, got allowed", "1 passed, 4 failed"}),
      caseLines);
}

TEST_F(ZetoAuthzCliTest, CasesFileProblemsNameFileAndCase) {
  // Ends in a comma and a space so that "cases" can follow directly. The row without "cases" cuts
  // off these two characters, which keeps its text valid JSON, so that the missing member is what
  // gets reported.
  const std::string docs = R"("metadata": [")" + Example("authz-metadata.json") +
                           R"("], "privileges": [")" + Example("privileges.json") + R"("], )";
  // A correct case placed before the faulty one in the first row, which shows that cases are
  // counted from 1: the faulty one is case 2.
  const std::string ok = R"({"name": "n", "operation": "a.B.c", "expect": "allowed"})";
  // An unknown member is an error, not something to skip, so that a misspelt "mesages" cannot
  // quietly drop an expectation. An "error" given for an allowed call contradicts itself and is
  // refused as well. Where a case has a name it is quoted next to the number; without one only the
  // number is left.
  const struct {
    std::string content;
    std::string part;
  } cases[] = {
      {"{" + docs + R"("cases": [)" + ok + R"(, {"name": "typo", "operation": "a.B.c",
        "expect": "refused", "mesages": []}]})",
       R"(cases.json: case 2 ("typo"): unknown member "mesages")"},
      {"{" + docs + R"("cases": [{"name": "e", "operation": "a.B.c", "expect": "denied"}]})",
       R"(case 1 ("e"): "expect" must be "allowed" or "refused")"},
      {"{" + docs + R"("cases": [{"name": "e", "operation": "a.B.c", "expect": "allowed",
        "error": "Unauthorized"}]})",
       R"("error" is given for a call that is expected to be allowed)"},
      {"{" + docs + R"("cases": [{"name": "i", "operation": "a.B.c", "expect": "allowed",
        "input": {"x": {"$nope": 1}}}]})",
       R"(case 1 ("i"): input.x: unknown kind "$nope")"},
      {"{" + docs + R"("cases": [{"operation": "a.B.c", "expect": "allowed"}]})",
       R"(case 1: "name" is missing)"},
      {"{" + docs.substr(0, docs.size() - 2) + "}", R"(cases.json: "cases" is missing)"},
      {R"({"metadata": ["missing.json"], "privileges": ["p.json"], "cases": []})",
       "missing.json: cannot read: No such file or directory"},
      {"{" + docs + R"("cases": [)", "cases.json: not valid JSON: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    // The name stays cases.json in every row because several of the expected texts contain it.
    ExpectError(Tool({"test", File("cases.json", c.content)}), c.part);
  }
}

TEST_F(ZetoAuthzCliTest, AuthorizeAllowedWithExplanation) {
  const ToolRun run = Authorize({"--operation", "shop.orders.Billing.charge", "--user", "alice",
                                 "--input", R"({"payment": {"account": "acct-7"}})", "--explain"});
  EXPECT_EQ(0, run.status) << run.err;
  // The decision comes first, then the call as it was understood, then what it needs. The
  // operation's own privilege is held on an object named like the operation. The second comes from
  // the input: the path charge.payment.account leads to "acct-7", and that text is the object on
  // which Account.Use is needed.
  EXPECT_EQ((Lines{"allowed", "user: alice",
                   R"(input: struct {payment: struct {account: string "acct-7"}})",
                   "schemes: com.example.password, com.example.token",
                   "requires: Billing.Charge on shop.orders.Billing.charge (own list of "
                   "shop.orders.Billing.charge)",
                   "requires: Account.Use on acct-7 (path charge.payment.account)"}),
            run.OutLines());
  // Without --log-level the library's log stays silent, so even an explained run leaves standard
  // error empty.
  EXPECT_EQ("", run.err);
}

TEST_F(ZetoAuthzCliTest, AuthorizeRefusalListsMessagesAndWhatWasMissing) {
  // Kept without --explain so that the same call can be made again below in its other forms. The
  // three items give three objects to check through the one path create.order.items.sku.
  const std::vector<std::string> call = {"--operation",
                                         "shop.orders.Orders.create",
                                         "--user",
                                         "bob",
                                         "--input",
                                         R"({"order": {"items": [{"sku": "sku-100"},
                                             {"sku": "sku-300"}, {"sku": "sku-400"}]}})"};
  std::vector<std::string> explained = call;
  explained.push_back("--explain");
  const ToolRun run = Authorize(explained);
  EXPECT_EQ(1, run.status) << run.err;
  const Lines lines = run.OutLines();
  // Eleven is two lines of refusal, three for user, input and schemes, four requirements (the
  // operation and three items) and two missing privileges. Fatal, because fixed positions are read
  // below.
  ASSERT_EQ(11u, lines.size()) << run.out;
  EXPECT_EQ("refused: Unauthorized", lines[0]);
  // The message names Product.Sell once, although it is missing on two objects. The objects appear
  // only in the explanation.
  EXPECT_EQ(
      "  zeto.authz.error.no.privs: The following (Product.Sell) privileges are insufficient to "
      "user",
      lines[1]);
  EXPECT_EQ(
      "requires: Orders.Create on shop.orders.Orders.create (own list of "
      "shop.orders.Orders.create)",
      lines[5]);
  EXPECT_EQ("requires: Product.Sell on sku-400 (path create.order.items.sku)", lines[8]);
  // Only sku-300 and sku-400 are listed as missing. The eleven lines leave no room for a third, so
  // bob does hold what is needed on sku-100 and on the operation.
  EXPECT_EQ(
      "missing: Product.Sell on sku-300 (path create.order.items.sku); bob holds nothing on "
      "sku-300",
      lines[9]);
  EXPECT_EQ(
      "missing: Product.Sell on sku-400 (path create.order.items.sku); bob holds nothing on "
      "sku-400",
      lines[10]);

  // Without --explain only the decision; at detail 0 the checker names nothing.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), Authorize(call).OutLines());
  // Adds the level to a copy of the explained call, so the two runs differ in nothing else.
  std::vector<std::string> verdictOnly = explained;
  verdictOnly.insert(verdictOnly.end(), {"--detail", "0"});
  const ToolRun brief = Authorize(verdictOnly);
  EXPECT_EQ(1, brief.status);
  EXPECT_EQ("refused: Unauthorized", brief.OutLines().front());
  // The refusal is the same at level 0, but the explanation says that the missing privileges were
  // not reported instead of leaving the reader to think there were none.
  EXPECT_EQ("missing: not reported at --detail 0", brief.OutLines().back());
}

TEST_F(ZetoAuthzCliTest, AuthorizeOutcomes) {
  // The two rows with an odd account show that only text can name an object: the number 7 is not
  // turned into "7", and a secret is not unwrapped. Both are refused for user alice, whom the same
  // call with "acct-7" lets through. An operation without authentication metadata is refused even
  // with a user, unless it is named by --anonymous.
  const struct {
    std::vector<std::string> call;
    int status;
    Lines lines;
  } cases[] = {
      {{"--operation", "shop.orders.Billing.charge", "--input",
        R"({"payment": {"account": "acct-7"}})"},
       1,
       {"refused: Unauthorized", "  zeto.authz.error.no.user: No username in authn data"}},
      {{"--operation", "shop.internal.Debug.dump", "--user", "alice"},
       1,
       {"refused: OperationNotFound",
        "  zeto.authentication.metadata.required: Missing required authentication metadata for "
        "operation shop.internal.Debug.dump"}},
      {{"--operation", "shop.status.Health.get", "--anonymous", "shop.status.Health.get"},
       0,
       {"allowed"}},
      {{"--operation", "shop.catalog.Products.browse"}, 0, {"allowed"}},
      {{"--operation", "shop.orders.Billing.charge", "--user", "alice", "--input",
        R"({"payment": {"account": 7}})"},
       1,
       {"refused: Unauthorized",
        "  zeto.authz.error.extract.args: Error occurred while extracting arguments: IntegerValue "
        "not supported"}},
      {{"--operation", "shop.orders.Billing.charge", "--user", "alice", "--input",
        R"({"payment": {"account": {"$secret": "hunter2"}}})"},
       1,
       {"refused: Unauthorized",
        "  zeto.authz.error.extract.args: Error occurred while extracting arguments: SecretValue "
        "not supported"}},
  };
  for (const auto& c : cases) {
    // Each call starts with "--operation", so element 1 is the operation name. Rows for the same
    // operation share this label.
    SCOPED_TRACE(c.call[1]);
    const ToolRun run = Authorize(c.call);
    EXPECT_EQ(c.status, run.status) << run.err;
    EXPECT_EQ(c.lines, run.OutLines());
    // A refusal is an answer and not an error of the tool: it goes to standard output with status
    // 1.
    EXPECT_EQ("", run.err);
  }
}

TEST_F(ZetoAuthzCliTest, ExplainTellsWhyNoCheckWasMade) {
  // The calls are made without a user, and the explanation still tells how far the decision got.
  // Metadata and anonymity are settled before any requirement is looked at. Arguments that cannot
  // be read leave the requirements unknown, whereas a missing field only drops the requirement of
  // that path and keeps the operation's own.
  const struct {
    std::vector<std::string> call;
    Lines tail;  // the lines after "user:" and "input:"
  } cases[] = {
      {{"--operation", "shop.internal.Debug.dump"},
       {"schemes: none; the operation has no authentication metadata",
        "requires: nothing looked at"}},
      {{"--operation", "shop.status.Health.get", "--anonymous", "shop.status.Health.get"},
       {"schemes: none; the operation is anonymous", "requires: nothing looked at"}},
      {{"--operation", "shop.catalog.Products.browse"},
       {"schemes: com.example.noauth", "requires: nothing",
        "note: nothing is required, so a call without a user passes here unless the "
        "require-user filter stops it"}},
      {{"--operation", "shop.orders.Billing.charge", "--input", R"({"payment": {"account": 7}})"},
       {"schemes: com.example.password, com.example.token",
        "requires: unknown; the arguments could not be read",
        "error: path charge.payment.account: IntegerValue not supported"}},
      // A path that reaches nothing is only a note; the call is still decided.
      {{"--operation", "shop.orders.Billing.charge", "--input", R"({"payment": {}})"},
       {"schemes: com.example.password, com.example.token",
        "requires: Billing.Charge on shop.orders.Billing.charge (own list of "
        "shop.orders.Billing.charge)",
        "note: path charge.payment.account reached nothing: Field 'account' not found.",
        "check: not made; the call has no user"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call[1]);
    std::vector<std::string> call = c.call;
    call.push_back("--explain");
    const Lines lines = Authorize(call).OutLines();
    // Fatal, because stepping back further than the output is long would leave the vector.
    ASSERT_GE(lines.size(), c.tail.size());
    // Compares only the end of the output. With --explain the decision, user and input lines come
    // before it and are checked in other tests. The cast makes the size signed, as iterator
    // arithmetic expects.
    EXPECT_EQ(c.tail, Lines(lines.end() - static_cast<long>(c.tail.size()), lines.end()));
  }
}

TEST_F(ZetoAuthzCliTest, InputEncodingCoversEveryKind) {
  // Plain JSON covers the common kinds, and an object whose only member starts with "$" names the
  // others. A number with a fraction or an exponent is a double, so 1e3 prints as double 1000
  // while -12 stays an integer. A plain null is an unset optional, but null inside "$optional" is
  // an optional holding an unset one. Blobs are accepted with or without the closing "=". The
  // fields of a structure are printed sorted, not as written. The largest 64-bit integer must come
  // through without rounding.
  const struct {
    std::string json;
    std::string outline;
  } cases[] = {
      {"{}", "struct {}"},
      {R"({"s": "x", "i": -12, "d": 2.5, "e": 1e3, "t": true, "n": null})",
       R"(struct {d: double 2.5, e: double 1000, i: integer -12, n: optional unset, s: string "x", t: boolean true})"},
      {R"({"l": [1, "a", [true]]})",
       R"(struct {l: list [integer 1, string "a", list [boolean true]]})"},
      {R"({"$optional": "x"})", R"(optional (string "x"))"},
      {R"({"$optional": null})", "optional (optional unset)"},
      {R"({"$secret": "s3cr3t"})", "secret <secret>"},
      {R"({"$blob": "aGVsbG8="})", "blob <5 bytes>"},
      {R"({"$blob": "aGVsbG8"})", "blob <5 bytes>"},
      {R"({"$void": null})", "void"},
      {R"({"$error": {"code": 7}})", "error {code: integer 7}"},
      {R"({"$strings": ["a", "b"]})", R"(strings ["a", "b"])"},
      {R"({"$secrets": ["p1", "p2"]})", "secrets [<secret>, <secret>]"},
      {R"({"$longs": [1, -2, 9223372036854775807]})", "longs [1, -2, 9223372036854775807]"},
      {R"({"$doubles": [1, 2.5]})", "doubles [1, 2.5]"},
      {R"({"$booleans": [true, false]})", "booleans [true, false]"},
      {R"({"$blobs": ["", "AAE="]})", "blobs [<0 bytes>, <2 bytes>]"},
      {"[]", "list []"},
      {R"("text")", R"(string "text")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // This operation requires nothing, so any input is allowed and the status depends only on
    // whether the text could be read.
    const ToolRun run =
        Authorize({"--operation", "shop.catalog.Products.browse", "--input", c.json, "--explain"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("input: " + c.outline, InputLine(run));
  }
  // The same encoding from a file.
  const ToolRun fromFile = Authorize({"--operation", "shop.catalog.Products.browse", "--input",
                                      "@" + File("input.json", R"({"$longs": [3]})"), "--explain"});
  // The leading "@" makes the option take its value from the named file.
  EXPECT_EQ("input: longs [3]", InputLine(fromFile));
}

TEST_F(ZetoAuthzCliTest, BadInputIsAnErrorThatNamesThePlace) {
  // Places are written as a path from the root: input.ids.$longs[1] is the second element, counted
  // from 0. In the row with the trailing x, the x is the tenth character, hence column 10. The
  // integer row is one above the largest signed 64-bit value and is refused rather than turned
  // into a double. A field given twice is refused as well, since otherwise one of the two values
  // would be lost unnoticed.
  const struct {
    std::string json;
    std::string part;
  } cases[] = {
      {R"({"payment": )", "--input: not valid JSON: "},
      {R"({"a": 1} x)",
       "--input: not valid JSON: the document root must not be followed by other values at line 1, "
       "column 10"},
      {R"({"a": {"$secrte": "hunter2"}})", R"(--input: input.a: unknown kind "$secrte")"},
      {R"({"$secret": 42})", R"(--input: input: "$secret" takes a string, not a number)"},
      {R"({"$secret": "hunter2", "user": "u1"})",
       R"("$secret" must be the only member of its object)"},
      {R"({"ids": {"$longs": [1, 2.5]}})",
       R"(input.ids.$longs[1]: "$longs" takes integral numbers, not a fraction)"},
      {R"({"n": 9223372036854775808})",
       "input.n: integral number outside the 64-bit integer range"},
      {R"({"d": 1e400})", "--input: not valid JSON: number too big to be stored in double"},
      {R"({"b": {"$blob": "hunter2!"}})", R"(input.b: "$blob" is not valid base64)"},
      {R"({"b": {"$booleans": [1]}})", R"("$booleans" takes true or false, not a number)"},
      {R"({"v": {"$void": 0}})", R"("$void" takes null, not a number)"},
      {R"({"a": 1, "a": 2})", R"(input: field "a" given twice)"},
      // Escaped surrogates without their other half are not text, either half.
      {R"({"s": "\ud800"})", "--input: not valid JSON: the surrogate pair in string is invalid"},
      {R"({"s": "\udc00"})", "--input: not valid JSON: the surrogate pair in string is invalid"},
      {R"({"\udfff": 1})", "--input: not valid JSON: the surrogate pair in string is invalid"},
      // A multi-byte character cut off at the end of the text.
      {"\"a text long enough to live on the heap \xe1",
       "--input: not valid JSON: invalid encoding in string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const ToolRun run =
        Authorize({"--operation", "shop.catalog.Products.browse", "--input", c.json});
    ExpectError(run, c.part);
    // Three rows carry this text, under a misspelt kind, beside an extra member and as a broken
    // blob. The message may name the kind and the place but not the content.
    EXPECT_EQ(std::string::npos, run.err.find("hunter2")) << run.err;
  }
  // An input file that cannot be opened is reported with its path and the system's reason.
  ExpectError(Authorize({"--operation", "shop.catalog.Products.browse", "--input",
                         "@" + (dir_ / "none.json").string()}),
              "none.json: cannot read: No such file or directory");
}

TEST_F(ZetoAuthzCliTest, NoSecretIsEverPrinted) {
  const std::string secret = "Tr0ub4dor&3";
  // The secrets sit in fields that no privilege path reads, so the call reaches a normal decision
  // while carrying them.
  const std::string input = R"({"payment": {"account": "acct-7", "card": {"$secret": ")" + secret +
                            R"("}, "pins": {"$secrets": [")" + secret + R"("]}}})";
  // Alice may charge acct-7 and bob may not, so the output of both an allowed and a refused call
  // is searched.
  for (const char* user : {"alice", "bob"}) {
    SCOPED_TRACE(user);
    const ToolRun run = Authorize({"--operation", "shop.orders.Billing.charge", "--user", user,
                                   "--input", input, "--explain", "--log-level", "0"});
    // Shows that the input was printed with the secret's field in its place. Without this, the
    // searches below would also succeed on output that left the input out.
    EXPECT_NE(std::string::npos, run.out.find("card: secret <secret>")) << run.out;
    // Level 0 is the most talkative one. Requiring some log text makes sure the search of standard
    // error has something to look through.
    EXPECT_FALSE(run.err.empty());  // the library's log lines
    EXPECT_EQ(std::string::npos, run.out.find(secret));
    EXPECT_EQ(std::string::npos, run.err.find(secret));
  }
  // A path that ends at a secret is refused without showing it.
  const ToolRun refused =
      Authorize({"--operation", "shop.orders.Billing.charge", "--user", "alice", "--input",
                 R"({"payment": {"account": {"$secret": ")" + secret + R"("}}})", "--explain",
                 "--log-level", "0"});
  // Here the secret stands where the object name is read, the one text an explanation would
  // otherwise print in its "requires" line.
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ(std::string::npos, refused.out.find(secret));
  EXPECT_EQ(std::string::npos, refused.err.find(secret));
}

// Every byte that could break a line or drive a terminal is printed as an
// escape, in the explanation and in error lines alike; valid UTF-8 text
// beyond ASCII is printed as it is.
TEST_F(ZetoAuthzCliTest, ControlBytesArePrintedAsEscapes) {
  // Bytes that are not valid UTF-8 are escaped one by one, so a three-byte sequence gives three
  // escapes. The last row has to come out unchanged, which shows that the tool judges whole
  // sequences and does not simply escape everything above ASCII. There is no row for a zero byte,
  // because a program argument ends at one.
  const struct {
    const char* name;
    std::string raw;
    std::string printed;
  } cases[] = {
      {"C0 controls", "\x01\x1b\x1f", "\\x01\\x1b\\x1f"},
      {"line breaks and tab", "\n\r\t", "\\n\\r\\t"},
      {"DEL", "\x7f", "\\x7f"},
      {"lone continuation byte", "\x80", "\\x80"},
      {"byte that UTF-8 never uses", "\xff", "\\xff"},
      {"sequence cut short", "\xc3", "\\xc3"},
      {"overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"valid UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The letters on both sides show that escaping starts and stops at the right byte; a sequence
    // cut short must not swallow the b. Joining them at run time also keeps the compiler from
    // reading the b as one more hexadecimal digit.
    const std::string raw = "a" + c.raw + "b";
    const std::string printed = "a" + c.printed + "b";
    const ToolRun explained =
        Authorize({"--operation", "shop.catalog.Products.browse", "--user", raw, "--explain"});
    EXPECT_EQ(0, explained.status) << explained.err;
    const Lines lines = explained.OutLines();
    // Looks for a whole line. A line break printed as it is would split the user line in two, and
    // no line would match.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "user: " + printed))
        << explained.out;
    // The same bytes given as a subcommand have to be escaped in the error line on standard error
    // too.
    ExpectError(Tool({raw}), "unknown subcommand '" + printed + "'");
  }

  // Bytes that reach the tool inside JSON texts.
  const ToolRun fromInput =
      Authorize({"--operation", "shop.orders.Billing.charge", "--user", "alice", "--input",
                 R"({"n\u007f": 1, "payment": {"account": "a\u0001\u007fb"}})", "--explain"});
  // The call itself is valid and is refused only because alice holds nothing on an object with
  // this odd name.
  EXPECT_EQ(1, fromInput.status) << fromInput.err;
  EXPECT_EQ(R"(input: struct {n\x7f: integer 1, payment: struct {account: string "a\u0001\x7fb"}})",
            InputLine(fromInput));
  // The same account appears as an object name without quotes in the "requires" line, where both
  // bytes take the \x form.
  const Lines lines = fromInput.OutLines();
  EXPECT_NE(lines.end(),
            std::find(lines.begin(), lines.end(),
                      R"(requires: Account.Use on a\x01\x7fb (path charge.payment.account))"))
      << fromInput.out;
  EXPECT_EQ(R"(input: strings ["a\x7f\u001b"])",
            InputLine(Authorize({"--operation", "shop.catalog.Products.browse", "--input",
                                 R"({"$strings": ["a\u007f\u001b"]})", "--explain"})));
  // In an error line both bytes take the \x form, although the kind is shown between quotes.
  ExpectError(Authorize({"--operation", "shop.catalog.Products.browse", "--input",
                         R"({"a": {"$x\u007f\u001b": 1}})"}),
              R"(input.a: unknown kind "$x\x7f\x1b")");
}

TEST_F(ZetoAuthzCliTest, CheckMetadataReportsMessagesAndCounts) {
  // Valid JSON, but the package "shop" refers to a scheme that is not defined in the file.
  const std::string bad = File("bad-metadata.json", R"({"privilege": {"component": {}},
    "authentication": {"component": {"packages": {"shop": ["nosuch"]}}}})");
  const ToolRun run = Tool({"check-metadata", "--no-authentication-scheme", "com.example.noauth",
                            Example("authz-metadata.json"), bad});
  EXPECT_EQ(1, run.status) << run.err;
  // The lines follow the order of the files, and a file's messages come before its summary. The
  // scheme entries add up by level: 1 package, 1 service and 2 operations make 4. The counts
  // belong to one file each, so the bad one shows 0 although the example before it loaded 2
  // packages.
  EXPECT_EQ((Lines{Example("authz-metadata.json") +
                       ": loaded: 2 packages, 5 operations, 5 parameter paths, 4 scheme entries "
                       "(1 package, 1 service, 2 operation)",
                   bad + ": zeto.authz.json.no.item: Element: (nosuch) is not found",
                   bad + ": failed to load, kept: 0 packages, 0 operations, 0 parameter paths, "
                         "0 scheme entries (0 package, 0 service, 0 operation)"}),
            run.OutLines());
  // A failing file fails the run wherever it stands.
  const ToolRun badFirst = Tool({"check-metadata", "--no-authentication-scheme",
                                 "com.example.noauth", bad, Example("authz-metadata.json")});
  EXPECT_EQ(1, badFirst.status) << badFirst.err;
  const Lines lines = run.OutLines();
  // Fatal, because the three lines are picked by position below.
  ASSERT_EQ(3u, lines.size());
  // The same lines with the two of the bad file first: what is reported about a file does not
  // depend on the files before it.
  EXPECT_EQ((Lines{lines[1], lines[2], lines[0]}), badFirst.OutLines());

  // The no-authentication scheme is refused above operation level.
  const std::string anonymousPackage = File("anon.json", R"({"authentication": {"component": {
    "schemes": {"none": {"authenticationScheme": "noauth"}}, "packages": {"shop": ["none"]}}}})");
  // The option names the scheme "noauth", which the file defines under the key "none" and gives to
  // a whole package. That would open every operation of the package without a user, so the load
  // refuses it.
  const ToolRun anon =
      Tool({"check-metadata", "--no-authentication-scheme", "noauth", anonymousPackage});
  EXPECT_EQ(1, anon.status);
  // Uses at(0), so a run without output ends this test with an exception instead of reading past
  // the end.
  EXPECT_EQ(anonymousPackage +
                ": zeto.authz.json.reject.anon: Anonymous authentication schema not allowed",
            anon.OutLines().at(0));

  // An unreadable file is reported and the run goes on with the next one.
  const ToolRun unreadable =
      Tool({"check-metadata", (dir_ / "none.json").string(), "--no-authentication-scheme",
            "com.example.noauth", Example("authz-metadata.json")});
  // An unreadable file gives 2 for the whole run, even though the file after it loads.
  EXPECT_EQ(2, unreadable.status);
  EXPECT_EQ(Lines{"zeto-authz: " + (dir_ / "none.json").string() +
                  ": cannot read: No such file or directory"},
            SplitLines(unreadable.err));
  // One line, for the file that could be read; the unreadable one shows up only on standard error.
  EXPECT_EQ(1u, unreadable.OutLines().size());
  EXPECT_EQ(0u, unreadable.out.find(Example("authz-metadata.json") + ": loaded: "));
}

TEST_F(ZetoAuthzCliTest, CheckPrivilegesReportsMessagesAndCounts) {
  const std::string bad = File("bad-privileges.json", R"([{"obj": "o", "user": "u", "privs": ["P"]},
    {"obj": "o", "privs": []}])");
  const ToolRun run = Tool({"check-privileges", Example("privileges.json"), bad});
  EXPECT_EQ(1, run.status) << run.err;
  // Entries are counted from 1, so (2) and [2] both mean the second. The first entry still shows
  // up in the "kept" counts although the file as a whole failed.
  EXPECT_EQ((Lines{Example("privileges.json") + ": loaded: 10 objects, 3 users, 13 grants",
                   bad + ": zeto.authz.json.no.item: Element: (user) is not found",
                   bad + ": zeto.authz.json.parse.item: Failed to parse item (2)",
                   bad + ":2:5: error: missing-member: the entry has no \"user\": the load fails "
                         "(at [2])",
                   bad + ": failed to load, kept: 1 object, 1 user, 1 grant"}),
            run.OutLines());
  // The example alone gives 0, so the 1 above is due to the second file.
  EXPECT_EQ(0, Tool({"check-privileges", Example("privileges.json")}).status);
  // A failing file fails the run wherever it stands.
  const ToolRun badFirst = Tool({"check-privileges", bad, Example("privileges.json")});
  EXPECT_EQ(1, badFirst.status) << badFirst.err;
  // The output again follows the order of the arguments, with unchanged lines for each file.
  EXPECT_EQ((Lines{bad + ": zeto.authz.json.no.item: Element: (user) is not found",
                   bad + ": zeto.authz.json.parse.item: Failed to parse item (2)",
                   bad + ":2:5: error: missing-member: the entry has no \"user\": the load fails "
                         "(at [2])",
                   bad + ": failed to load, kept: 1 object, 1 user, 1 grant",
                   Example("privileges.json") + ": loaded: 10 objects, 3 users, 13 grants"}),
            badFirst.OutLines());
  // A directory is named as such, and with status 2 it counts as unreadable, not as a document
  // that fails to load.
  const ToolRun directory = Tool({"check-privileges", dir_.string()});
  EXPECT_EQ(2, directory.status);
  EXPECT_NE(std::string::npos, directory.err.find(": cannot read: it is a directory"));
}

TEST_F(ZetoAuthzCliTest, DocumentThatDoesNotLoadStopsAuthorizeAndTest) {
  // Valid JSON with the right root, a list, but its only item is a number and not an object.
  const std::string privileges = File("privileges.json", "[1]");
  // The metadata is the good example, so the privilege document is the only thing that can stop
  // the call. A decision made on a partly loaded document would be misleading, so none is made.
  ExpectError(Tool({"authorize", "--metadata", Example("authz-metadata.json"), "--privileges",
                    privileges, "--operation", "shop.orders.Billing.charge"}),
              privileges +
                  ": the privilege document does not load: "
                  "zeto.authz.json.not.object.in.list: (1) item is not an object");
  // A list is the right root for privileges but not for metadata, which has to be an object.
  const std::string metadata = File("metadata.json", "[]");
  // The cases file names its documents without a directory, and the expected error shows the full
  // path: names are resolved from where the cases file lies. Both documents are bad at this point,
  // and the metadata is the one expected in the message.
  ExpectError(Tool({"test", File("cases.json", R"({"metadata": ["metadata.json"],
                "privileges": ["privileges.json"], "cases": []})")}),
              metadata +
                  ": the metadata document does not load: zeto.authz.json.not.object: "
                  "Element: Root object is not an object");
}

TEST_F(ZetoAuthzCliTest, LogLevelChoosesTheLibraryLinesOnStandardError) {
  const std::vector<std::string> call = {"--operation", "shop.orders.Billing.charge",
                                         "--user",      "alice",
                                         "--input",     R"({"payment": {"account": "acct-7"}})"};
  // Two copies of the call with different levels, so the runs differ in the log alone.
  std::vector<std::string> decisions = call;
  decisions.insert(decisions.end(), {"--log-level", "1"});
  const ToolRun run = Authorize(decisions);
  EXPECT_EQ(0, run.status);
  // Standard output is compared exactly to show that log lines do not get mixed into the answer,
  // which scripts may read.
  EXPECT_EQ("allowed\n", run.out);
  // Level 1 lets through a single line for this call, the decision with the user's name.
  EXPECT_EQ(Lines{"Authorized:alice"}, SplitLines(run.err));

  std::vector<std::string> traces = call;
  traces.insert(traces.end(), {"--log-level", "0"});
  const Lines lines = SplitLines(Authorize(traces).err);
  // Level 0 adds trace lines. Only one of them is looked for, so others may come and go without
  // breaking the test.
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                   "Authz::Invoke method: shop.orders.Billing.charge"));
  EXPECT_EQ("", Authorize(call).err);  // no --log-level: no log
}

}  // namespace
