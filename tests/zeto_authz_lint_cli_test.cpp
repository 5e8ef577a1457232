// SPDX-License-Identifier: Apache-2.0
// zeto-authz lint and fmt, and the check subcommands' places and standard
// input, run as a program: the built binary with arguments (and standard
// input), its output and exit status.
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "cli_fixture.h"

namespace {

using namespace ZetoCliTest;
using ToolRun = ProgramRun;

// Runs lint, fmt and the check subcommands on small documents written to the test directory, and
// compares reports down to line and column. Most documents are kClinic with one mistake put in by
// Replace(), so moving a line or changing an indent there shifts the expected positions. Status 0
// means accepted, warnings included unless --deny-warnings is given; 1 means the document has
// errors or is not formatted; 2 means the command could not be carried out as given. Some tests
// change their file through fmt --write, so the order of runs within them counts.
class LintCliTest : public CliTest {
 protected:
  // The (file name, id) pairs of the findings in a text report.
  static std::set<std::pair<std::string, std::string>> Ids(const std::string& report) {
    std::set<std::pair<std::string, std::string>> ids;
    for (const std::string& line : SplitLines(report)) {
      // FILE:LINE:COLUMN: severity: id: message
      std::size_t colon = line.find(':');
      // The first colon ends FILE, and these two steps reach the ones after LINE and COLUMN. This
      // works only while the path itself has no colon.
      colon = line.find(':', colon + 1);
      colon = line.find(':', colon + 1);
      const std::size_t severityEnd = line.find(": ", colon + 2);
      const std::size_t idEnd = line.find(": ", severityEnd + 2);
      const std::string path = line.substr(0, line.find(':'));
      // "m.json:2:3: error: unknown-member: text" yields {"m.json", "unknown-member"}. Only the
      // file name is kept, so tests need not know the directory, and repeated findings collapse
      // into one pair.
      ids.emplace(std::filesystem::path(path).filename().string(),
                  line.substr(severityEnd + 2, idEnd - severityEnd - 2));
    }
    return ids;
  }
};

// A clinic service, written correctly; the mistakes below each change it.
const char kClinic[] = R"({
  "privilege": {
    "component": {
      "default": {"clinic.records": ["Records.Read"]},
      "clinic.records.Notes": {
        "add": ["Notes.Add"],
        "add.note.patientId": ["Patient.Write"],
        "admit.note.patientId": ["Patient.Admit"]
      }
    }
  },
  "authentication": {
    "component": {
      "schemes": {"password": {"authenticationScheme": "com.example.password"}},
      "packages": {"clinic.records": ["password"]},
      "services": {"clinic.records.Notes": ["password"]}
    }
  }
}
)";

// Grants that match kClinic exactly: each required privilege is held and each held one is
// required. The list operation has no entry there, so it takes Records.Read from the package
// default.
const char kClinicGrants[] = R"([
  {"obj": "clinic.records.Notes.add", "user": "u1", "privs": ["Notes.Add"]},
  {"obj": "clinic.records.Notes.list", "user": "u1", "privs": ["Records.Read"]},
  {"obj": "p-1", "user": "u1", "privs": ["Patient.Admit", "Patient.Write"]}
]
)";

// Changes the first occurrence only. When the text is not found, the document comes back
// unchanged, and a caller notices only because the expected finding is then absent.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(LintCliTest, ShopExampleIsClean) {
  // With --deny-warnings, status 0 also rules out warnings.
  const ToolRun run = Tool({"lint", "--no-authentication-scheme", "com.example.noauth",
                            Example("authz-metadata.json"), "--privileges",
                            Example("privileges.json"), "--deny-warnings"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("", run.out);
  EXPECT_EQ("", run.err);
  // Shows that the unchanged clinic documents give no failure of their own, so findings in the
  // later tests come from the mistakes put in there.
  const std::string clinic = File("clinic.json", kClinic);
  const std::string grants = File("grants.json", kClinicGrants);
  const ToolRun sound = Tool({"lint", clinic, "--privileges", grants, "--deny-warnings"});
  EXPECT_EQ(0, sound.status) << sound.out;
}

TEST_F(LintCliTest, EachMistakeThatFailsOpenHasItsFinding) {
  // Must equal the line in kClinic to the character, indent and newline included, or the removal
  // below does nothing.
  const std::string schemes =
      "      \"schemes\": {\"password\": {\"authenticationScheme\": \"com.example.password\"}},\n";
  // Takes the schemes line out and puts it back after services. The comma moves with it: services
  // gains one, and cutting two characters drops the comma and newline that schemes had.
  const std::string sorted =
      Replace(Replace(kClinic, schemes, ""), "[\"password\"]}\n",
              "[\"password\"]},\n" + schemes.substr(0, schemes.size() - 2) + "\n");
  const struct {
    const char* mistake;
    std::vector<std::pair<std::string, std::string>> documents;  // name, text
    std::string finding;                                         // FILE:LINE:COLUMN: severity: id
  } cases[] = {
      {"a misspelt section",
       {{"m.json", Replace(kClinic, "\"privilege\"", "\"privilge\"")}},
       "m.json:2:3: error: unknown-member"},
      {"a misspelt default",
       {{"m.json", Replace(kClinic, "\"default\"", "\"defualt\"")}},
       "m.json:4:7: error: interface-key"},
      {"a misspelt field in a path",
       {{"m.json", Replace(kClinic, "add.note.patientId", "add.note.patiendId")}},
       "m.json:7:9: warning: path-typo"},
      {"a misspelt level",
       {{"m.json", Replace(kClinic, "\"services\"", "\"service\"")}},
       "m.json:16:7: error: unknown-member"},
      {"a misspelt section name",
       {{"m.json", Replace(kClinic, "\"authentication\"", "\"authentcation\"")}},
       "m.json:12:3: error: unknown-member"},
      {"schemes but no privilege",
       {{"m.json", Replace(kClinic, "\"packages\"",
                           "\"operations\": {\"clinic.x.I.m\": [\"password\"]}, \"packages\"")}},
       "m.json:15:22: error: no-privilege"},
      {"the same package in two documents",
       {{"m.json", kClinic},
        {"n.json", R"({"privilege": {"component": {"clinic.records.Notes": {"add": []}}}})"}},
       "n.json:1:30: error: shadowed-declaration"},
      {"keys sorted by a JSON formatter",
       {{"m.json", sorted}},
       "m.json:14:39: error: scheme-after-use"},
      {"a syntax error",
       {{"m.json", Replace(kClinic, "\"add\": [", "\"add\" [")}},
       "m.json:6:15: error: json-syntax"},
      {"a wrong type",
       {{"m.json", Replace(kClinic, "[\"Notes.Add\"]", "\"Notes.Add\"")}},
       "m.json:6:16: error: json-type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    std::vector<std::string> arguments = {"lint"};
    for (const auto& document : c.documents) {
      // Rows reuse the name m.json, so each writes its document just before its own run.
      arguments.push_back(File(document.first, document.second));
    }
    const ToolRun run = Tool(arguments);
    // The expected status follows from the severity in the row: path-typo is a warning and leaves
    // it at 0.
    const bool error = c.finding.find(": error: ") != std::string::npos;
    EXPECT_EQ(error ? 1 : 0, run.status) << run.out << run.err;
    // Joining the directory to the whole finding gives the full path the report prints; the added
    // colon makes sure the id ends there.
    EXPECT_NE(std::string::npos, run.out.find((dir_ / c.finding).string() + ": ")) << run.out;
  }
}

TEST_F(LintCliTest, SortedKeysAreReportedAndFmtRepairsThem) {
  // What a JSON formatter that sorts keys makes of the authentication part.
  const std::string sorted = File("sorted.json", R"({
  "authentication": {
    "component": {
      "operations": {"clinic.records.Notes.add": ["password"]},
      "schemes": {"password": {"authenticationScheme": "com.example.password"}}
    }
  },
  "privilege": {"component": {"clinic.records.Notes": {"add": ["Notes.Add"]}}}
}
)");
  const ToolRun lint = Tool({"lint", sorted});
  EXPECT_EQ(1, lint.status);
  EXPECT_NE(std::string::npos, lint.out.find(sorted + ":4:51: error: scheme-after-use: "))
      << lint.out;
  // The order matters beyond lint: loading the document fails as well.
  EXPECT_EQ(1, Tool({"check-metadata", sorted}).status);

  // Moving schemes changes more than the layout, so fmt warns about it on standard error while
  // still succeeding.
  const ToolRun fmt = Tool({"fmt", "--write", sorted});
  EXPECT_EQ(0, fmt.status) << fmt.err;
  EXPECT_NE(std::string::npos, fmt.err.find("warning: schemes-moved: ")) << fmt.err;
  // These three runs read the rewritten file and must come after the write.
  EXPECT_EQ(0, Tool({"check-metadata", sorted}).status);
  EXPECT_EQ(0, Tool({"lint", sorted}).status);
  EXPECT_EQ(0, Tool({"fmt", "--check", sorted}).status);
}

TEST_F(LintCliTest, GrantsAreCheckedAgainstTheMetadata) {
  const std::string clinic = File("clinic.json", kClinic);
  // Two misspellings give three warnings. Patient.Admit is now required but held by nobody,
  // Patient.Admt is held but required nowhere, and the object with Note names no known operation.
  const std::string grants =
      File("grants.json", Replace(Replace(kClinicGrants, "\"Patient.Admit\"", "\"Patient.Admt\""),
                                  "clinic.records.Notes.add", "clinic.records.Note.add"));
  const ToolRun run = Tool({"lint", clinic, "--privileges", grants});
  EXPECT_EQ(0, run.status) << run.out;  // warnings only
  const auto ids = Ids(run.out);
  EXPECT_EQ(1u, ids.count({"clinic.json", "unheld-privilege"})) << run.out;
  EXPECT_EQ(1u, ids.count({"grants.json", "unrequired-privilege"})) << run.out;
  EXPECT_EQ(1u, ids.count({"grants.json", "unknown-operation-object"})) << run.out;
  // The same warnings turn into a failure once they are denied.
  EXPECT_EQ(1, Tool({"lint", clinic, "--privileges", grants, "--deny-warnings"}).status);
}

TEST_F(LintCliTest, JsonReport) {
  const std::string doc = File("m.json", "{\"privilge\": {}}");
  const ToolRun run = Tool({"lint", "--format", "json", doc});
  EXPECT_EQ(1, run.status);
  rapidjson::Document report;
  report.Parse(run.out.c_str());
  ASSERT_FALSE(report.HasParseError()) << run.out;
  ASSERT_TRUE(report["findings"].IsArray());
  // Looked up by id because the report may hold other findings too; the pointer refers into report
  // and is valid only while that lives.
  const rapidjson::Value* found = nullptr;
  for (const rapidjson::Value& finding : report["findings"].GetArray()) {
    if (std::string(finding["id"].GetString()) == "unknown-member") found = &finding;
  }
  ASSERT_NE(nullptr, found) << run.out;
  const rapidjson::Value& first = *found;
  EXPECT_EQ(doc, first["file"].GetString());
  EXPECT_EQ(1u, first["line"].GetUint());
  // The brace is column 1, so the misspelt name starts at column 2.
  EXPECT_EQ(2u, first["column"].GetUint());
  EXPECT_STREQ("error", first["severity"].GetString());
  EXPECT_STREQ("unknown-member", first["id"].GetString());
  EXPECT_STREQ("privilge", first["path"].GetString());
  EXPECT_EQ(1u, report["errors"].GetUint());
  // Each finding must be counted once, as an error or as a warning.
  EXPECT_EQ(report["findings"].Size(), report["errors"].GetUint() + report["warnings"].GetUint());
}

TEST_F(LintCliTest, UsageErrors) {
  const std::string doc = File("m.json", "{}");
  // Besides missing files and bad values, the rows cover a value given to a plain flag, options
  // that belong to the other subcommand, --write together with --check, and --write on standard
  // input, where there is no file to write back to.
  const std::vector<std::vector<std::string>> usages = {
      {"lint"},
      {"lint", doc, "--format", "xml"},
      {"lint", doc, "--deny-warnings=1"},
      {"lint", doc, "--write"},
      {"fmt"},
      {"fmt", doc, "--write", "--check"},
      {"fmt", "--write", "-"},
      {"fmt", doc, "--privileges", doc},
  };
  for (const auto& arguments : usages) {
    SCOPED_TRACE(arguments.back());
    const ToolRun run = Tool(arguments);
    EXPECT_EQ(2, run.status);
    // A usage error prints nothing on standard output, so a script reading the report never takes
    // the message for a finding.
    EXPECT_EQ("", run.out);
    EXPECT_EQ(1u, SplitLines(run.err).size()) << run.err;
  }
  // A file that cannot be found counts as status 2, unlike a document with errors, which gives 1.
  EXPECT_EQ(2, Tool({"lint", (dir_ / "none.json").string()}).status);
}

TEST_F(LintCliTest, FmtPrintsChecksDiffsAndWrites) {
  // The canonical layout: two spaces per level, a short array kept on one line, and a newline at
  // the end.
  const std::string canonical =
      "{\n  \"privilege\": {\n    \"component\": {\n      \"a.b.I\": {\n"
      "        \"m\": [\"P\"]\n      }\n    }\n  }\n}\n";
  const std::string messy = "{\"privilege\":{\"component\":\n{\"a.b.I\":{\"m\":[ \"P\" ]}}}}";
  const std::string file = File("m.json", messy);
  const std::string good = File("good.json", canonical);

  const ToolRun print = Tool({"fmt", file});
  EXPECT_EQ(0, print.status);
  EXPECT_EQ(canonical, print.out);

  // Only the unformatted file is listed. It also shows that the plain fmt run above left the file
  // as it was.
  const ToolRun check = Tool({"fmt", "--check", good, file});
  EXPECT_EQ(1, check.status);
  EXPECT_EQ(Lines{file + ": not formatted"}, SplitLines(check.out));

  const ToolRun diff = Tool({"fmt", "--diff", file});
  // Unlike --check, --diff returns 0 even when there is something to change.
  EXPECT_EQ(0, diff.status);
  // The hunk header follows from the texts above: messy has 2 lines and canonical has 9.
  EXPECT_EQ(0u, diff.out.find("--- " + file + "\n+++ " + file + " (formatted)\n@@ -1,2 +1,9 @@\n"))
      << diff.out;
  EXPECT_NE(std::string::npos, diff.out.find("\n+        \"m\": [\"P\"]\n")) << diff.out;
  EXPECT_EQ("", Tool({"fmt", "--diff", good}).out);

  // Comes after the other modes because they need the messy text still on disk.
  EXPECT_EQ(0, Tool({"fmt", "--write", file}).status);
  EXPECT_EQ(canonical, ReadWholeFile(file));
  EXPECT_EQ(0, Tool({"fmt", "--check", file}).status);

  // A document that does not parse is left as it is.
  const std::string broken = File("broken.json", "{\n  \"a\": [1,]\n}");
  const ToolRun refused = Tool({"fmt", "--write", broken});
  EXPECT_EQ(1, refused.status);
  // Column 11 is the closing bracket, where a value was expected after the comma.
  EXPECT_EQ(
      Lines{broken + ":2:11: error: json-syntax: the document is not valid JSON: invalid value"},
      SplitLines(refused.err));
  EXPECT_EQ("{\n  \"a\": [1,]\n}", ReadWholeFile(broken));

  // Standard input.
  const ToolRun piped = Tool({"fmt", "-"}, messy);
  EXPECT_EQ(0, piped.status);
  EXPECT_EQ(canonical, piped.out);
}

TEST_F(LintCliTest, CheckCommandsShowWhereADocumentFails) {
  const std::string syntax =
      File("syntax.json", "{\n  \"privilege\": {\n    \"component\" {}\n  }\n}");
  const std::string type =
      File("type.json", R"({"privilege": {"component": {"a.I": {"m": "P"}}}})");
  const ToolRun run = Tool({"check-metadata", syntax, type});
  EXPECT_EQ(1, run.status);
  const Lines lines = SplitLines(run.out);
  // Three lines for each document, which also shows that a failure in the first does not keep the
  // second from being checked. The third line of each is not compared.
  ASSERT_EQ(6u, lines.size()) << run.out;
  EXPECT_EQ(syntax + ": zeto.authz.json.parse: Failed to parse json", lines[0]);
  EXPECT_EQ(syntax +
                ":3:17: error: json-syntax: the document is not valid JSON: missing a colon "
                "after a name of object member",
            lines[1]);
  EXPECT_EQ(type + ": zeto.authz.json.parse.type: Unexpected parsed item type", lines[3]);
  EXPECT_EQ(type +
                ":1:43: error: json-type: expected an array of strings, found a string: the load "
                "fails (at privilege / component / a.I / m)",
            lines[4]);

  // The dash takes the place of the file name in the report, and column 23 is the number given as
  // user.
  const ToolRun privileges =
      Tool({"check-privileges", "-"}, "[{\"obj\": \"o\", \"user\": 1, \"privs\": []}]");
  EXPECT_EQ(1, privileges.status);
  EXPECT_NE(std::string::npos,
            privileges.out.find("-:1:23: error: json-type: expected a string, found a number"))
      << privileges.out;
}

TEST_F(LintCliTest, DashReadsStandardInput) {
  const std::string shop = ReadWholeFile(Example("authz-metadata.json"));
  const ToolRun check = Tool({"check-metadata", "-"}, shop);
  EXPECT_EQ(0, check.status);
  EXPECT_EQ(0u, check.out.find("-: loaded: 2 packages"));
  const ToolRun lint =
      Tool({"lint", "--no-authentication-scheme", "com.example.noauth", "-"}, shop);
  EXPECT_EQ(0, lint.status) << lint.out;
  // For --input the dash needs a leading @, since a plain argument is taken as the JSON text
  // itself.
  const ToolRun authorize = Tool({"authorize", "--metadata", Example("authz-metadata.json"),
                                  "--privileges", Example("privileges.json"), "--operation",
                                  "shop.orders.Billing.charge", "--user", "alice", "--input", "@-"},
                                 R"({"payment": {"account": "acct-7"}})");
  EXPECT_EQ(0, authorize.status) << authorize.out << authorize.err;
  // Without --explain, an allowed call prints this one word and nothing else.
  EXPECT_EQ("allowed\n", authorize.out);
}

}  // namespace
