// SPDX-License-Identifier: Apache-2.0
// The linter's findings: one small document per finding, with its id,
// severity and place (line and column of the token it points at).
#include "authz/lint/linter.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Zeto::Authz::Lint::Finding;
using Zeto::Authz::Lint::LintDocuments;
using Zeto::Authz::Lint::LintOptions;
using Zeto::Authz::Lint::Severity;
using Zeto::Authz::Lint::SourceDocument;

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// A document whose two sections are fine: package a.b with interface
// a.b.I (method m needs P) and the scheme pw for the package.
const std::string kPrivilege = R"("privilege": {"component": {"a.b.I": {"m": ["P"]}}})";
// The text has no outer braces, so a row can put a level such as "packages" after it or, in the
// scheme-after-use row, before it. The scheme open carries id.none, the identifier that Lint()
// names as the no-authentication scheme, so a level listing open counts as anonymous; pw has an
// ordinary identifier.
const std::string kSchemes = R"("schemes": {"pw": {"authenticationScheme": "id.pw"}, )"
                             R"("open": {"authenticationScheme": "id.none"}})";
// These strings are built at start-up in the order of their definitions, so kSchemes has to stay
// above this line and both section strings above kGood. Moved lower, a piece would be read before
// it is built.
const std::string kAuthentication =
    R"("authentication": {"component": {)" + kSchemes + R"(, "packages": {"a.b": ["pw"]}}})";
// The whole text is a single line, so places within it differ by column alone; that is why a
// shadowed-declaration row can expect "m1.json:1" in its message.
const std::string kGood = "{" + kPrivilege + ", " + kAuthentication + "}";

// The members are raw JSON, pasted between the braces of "component" with no comma added. The
// authentication section behind them still names package a.b, so rows about one faulty key keep a
// sound rule for a.b.I beside it; otherwise a level without privileges becomes a second mistake in
// the same text.
std::string WithPrivilegeComponent(const std::string& members) {
  return R"({"privilege": {"component": {)" + members + "}}, " + kAuthentication + "}";
}
// The caller has to bring its own schemes, since nothing but the privilege section is supplied.
// That section comes first in the text and already contains "m" and "a.b.I", which matters when a
// row picks an occurrence: in "operation without a dot" the first "m" is the method and the second
// is the operation key.
std::string WithAuthComponent(const std::string& members) {
  return "{" + kPrivilege + R"(, "authentication": {"component": {)" + members + "}}}";
}

// One row of the table: documents that are linted together and a single finding that must be among
// the results. The last three fields have defaults, so a row may end after the token; a null path
// or message part is not compared.
struct Case {
  const char* what;
  std::vector<std::string> metadata;
  std::vector<std::string> privileges;
  const char* id;
  Severity severity;
  // With one metadata document, 1 means p1.json; with two metadata documents, 1 means m2.json and
  // 2 would mean p1.json.
  std::size_t document;        // among metadata, then privileges
  // The raw text is searched, so the token may include neighbouring characters to hit the right
  // spot. For example "pw" followed by a closing brace skips the scheme's key, which is followed
  // by a colon, and finds the faulty value. The position of the first character is what counts.
  const char* at;              // the token the finding points at: its first occurrence...
  std::size_t occurrence = 1;  // ...or a later one
  const char* path = nullptr;
  const char* says = nullptr;  // a part of the message
};

// Documents are named by their position, m1.json, m2.json and p1.json onwards. The table test
// rebuilds these names to look up its finding, so both places have to change together.
std::vector<Finding> Lint(const Case& c) {
  std::vector<SourceDocument> metadata;
  std::vector<SourceDocument> privileges;
  for (std::size_t i = 0; i < c.metadata.size(); ++i) {
    metadata.push_back({"m" + std::to_string(i + 1) + ".json", c.metadata[i]});
  }
  for (std::size_t i = 0; i < c.privileges.size(); ++i) {
    privileges.push_back({"p" + std::to_string(i + 1) + ".json", c.privileges[i]});
  }
  LintOptions options;
  // This must stay equal to the identifier of the scheme open in kSchemes, or the "anonymous above
  // operation" row would lose the condition it tests.
  options.noAuthenticationScheme = "id.none";
  return LintDocuments(metadata, privileges, options);
}

// Line and column (from 1) of the `occurrence`-th `token` in `text`.
void Place(const std::string& text, const std::string& token, std::size_t occurrence,
           std::size_t& line, std::size_t& column) {
  std::size_t offset = text.find(token);
  // The check for npos must come before the next search: npos + 1 wraps to 0, and the search would
  // start again at the top of the text instead of reporting a missing occurrence.
  for (std::size_t k = 1; k < occurrence && offset != std::string::npos; ++k) {
    offset = text.find(token, offset + 1);
  }
  // A fatal assertion needs a function returning void, hence the two reference parameters. It
  // leaves this function alone, so the caller carries on with the values it had put in line and
  // column.
  ASSERT_NE(std::string::npos, offset) << "the token is not in the document";
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// The result is streamed into assertions, whose operands GoogleTest evaluates on failure, so
// passing rows do not build this text.
std::string Describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += "\n  " + FindingText(f);
  return text;
}

// Each row is linted by itself and passes if one finding has the expected id, file, line and
// column together. Further findings do not fail a row, because one mistake can have several
// results: the text with "privilge" stands in two rows, once for the unknown member and once for
// the package a.b that is left without privileges.
TEST(LinterTest, ReportsEachMistakeWithItsIdSeverityAndPlace) {
  const Case cases[] = {
      // clang-format off
      // JSON itself
      {"syntax error", {"{\n \"privilege\": {\n \"component\" {}}}"}, {},
       "json-syntax", E, 0, "{}}}"},
      {"text after the root", {kGood + " x"}, {},
       "json-trailing-text", W, 0, "x"},
      {"root not an object", {"[1]"}, {},
       "json-type", E, 0, "["},
      {"section not an object", {R"({"privilege": "x"})"}, {},
       "json-type", E, 0, "\"x\"", 1, "privilege"},
      {"privilege not a string", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P", 3]})")}, {},
       "json-type", E, 0, "3]", 1, "privilege / component / a.b.I / m / [2]", "expected a string, found a number"},
      {"scheme list not an array", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": "pw"})")}, {},
       "json-type", E, 0, "\"pw\"}", 1, "authentication / component / packages / a.b"},
      // members
      {"misspelt section", {R"({"privilge": {}, )" + kAuthentication + "}"}, {},
       "unknown-member", E, 0, "\"privilge\"", 1, "privilge", "did you mean \"privilege\"?"},
      {"unknown member", {"{" + kPrivilege + R"(, "note": 1, )" + kAuthentication + "}"}, {},
       "unknown-member", W, 0, "\"note\""},
      {"misspelt level", {WithAuthComponent(kSchemes + R"(, "service": {"a.b.I": ["pw"]})")}, {},
       "unknown-member", E, 0, "\"service\"", 1, nullptr, "did you mean \"services\"?"},
      {"misspelt scheme member", {WithAuthComponent(R"("schemes": {"pw": {"authentcationScheme": "id.pw"}})")}, {},
       "unknown-member", E, 0, "\"authentcationScheme\""},
      {"missing section", {"{" + kAuthentication + "}"}, {},
       "missing-section", W, 0, "{"},
      {"missing component", {R"({"privilege": {"components": {}}})"}, {},
       "missing-component", E, 0, "{\"components\""},
      {"component and product", {R"({"privilege": {"component": {"a.b.I": {"m": ["P"]}}, "product": {}}, )" + kAuthentication + "}"}, {},
       "component-and-product", W, 0, "\"product\""},
      // keys and paths
      {"misspelt default", {WithPrivilegeComponent(R"("defualt": {"a.b": ["D"]}, "a.b.I": {"m": ["P"]})")}, {},
       "interface-key", E, 0, "\"defualt\"", 1, nullptr, "did you mean \"default\"?"},
      {"interface with a blank", {WithPrivilegeComponent(R"("a.b I": {"m": ["P"]})")}, {},
       "interface-key", E, 0, "\"a.b I\""},
      {"interface with an empty part", {WithPrivilegeComponent(R"("a..I": {"m": ["P"]})")}, {},
       "interface-key", E, 0, "\"a..I\""},
      {"interface without package", {WithPrivilegeComponent(R"("Tool": {"m": ["P"]})")}, {},
       "interface-without-package", W, 0, "\"Tool\""},
      {"package name with a blank", {WithPrivilegeComponent(R"("default": {"a b": ["D"]}, "a.b.I": {"m": ["P"]})")}, {},
       "package-key", E, 0, "\"a b\""},
      {"empty method name", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], ".x": ["Q"]})")}, {},
       "method-key", E, 0, "\".x\""},
      {"nothing after the method", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "admit.": ["Q"]})")}, {},
       "path-syntax", E, 0, "\"admit.\"", 1, "privilege / component / a.b.I / admit.", "every call of \"admit\""},
      {"three dots", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "m.a...b": ["Q"]})")}, {},
       "path-syntax", E, 0, "\"m.a...b\""},
      {"unknown map tag", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "m.tags.#keys": ["Q"],)" R"( "m.x.#other": ["Q"]})")}, {},
       "path-syntax", E, 0, "\"m.x.#other\""},
      {"path after #key", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "m.tags.#key.id": ["Q"]})")}, {},
       "path-syntax", W, 0, "\"m.tags.#key.id\""},
      {"doubled dot", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "admit..ward": ["Q"]})")}, {},
       "path-empty-segment", W, 0, "\"admit..ward\"", 1, nullptr, "reads as \"admit.ward\""},
      {"misspelt field", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "add.note.patiendId": ["Q"],)" R"( "admit.note.patientId": ["Q"], "get.note.patientId": ["Q"]})")}, {},
       "path-typo", W, 0, "\"add.note.patiendId\"", 1, nullptr, "close to \"patientId\""},
      // schemes
      {"schemes after a level", {WithAuthComponent(R"("packages": {"a.b": ["pw"]}, )" + kSchemes)}, {},
       "scheme-after-use", E, 0, "\"pw\"]"},
      {"undefined scheme", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["opn"]})")}, {},
       "undefined-scheme", E, 0, "\"opn\"", 1, nullptr, "did you mean \"open\"?"},
      {"scheme with an empty identifier", {WithAuthComponent( R"("schemes": {"e": {"authenticationScheme": ""}}, "packages": {"a.b": ["e"]})")}, {},
       "undefined-scheme", E, 0, "\"e\"]"},
      {"scheme without identifier", {WithAuthComponent(R"("schemes": {"pw": {"authenticationScheme": "id.pw"}, "s": {}}, )" R"("packages": {"a.b": ["pw"]})")}, {},
       "scheme-without-identifier", W, 0, "\"s\""},
      {"anonymous above operation", {WithAuthComponent(kSchemes + R"(, "services": {"a.b.I": ["open"]})")}, {},
       "anonymous-above-operation", E, 0, "\"open\"]"},
      {"level name with a blank", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"]}, "services": {"a.b I": ["pw"]})")}, {},
       "level-key", E, 0, "\"a.b I\""},
      {"operation without a dot", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"]}, "operations": {"m": ["pw"]})")}, {},
       "level-key", W, 0, "\"m\"", 2},
      // operations that let every caller in
      {"operation without privilege", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"]}, "operations": {"a.b.I.n": ["pw"]})")}, {},
       "no-privilege", E, 0, "\"a.b.I.n\"", 1, nullptr, "operation \"a.b.I.n\""},
      {"service without privilege", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"]}, "services": {"x.y.S": ["pw"]})")}, {},
       "no-privilege", E, 0, "\"x.y.S\""},
      {"package without privilege", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"], "z": ["pw"]})")}, {},
       "no-privilege", E, 0, "\"z\""},
      {"no privilege section at all", {"{\"privilge\": {}, " + kAuthentication + "}"}, {},
       "no-privilege", E, 0, "\"a.b\"", 1},
      // two documents
      {"same package in two documents", {kGood, R"({"privilege": {"component": {"a.b.I": {"m": ["Q"]}}}})"}, {},
       "shadowed-declaration", E, 1, "\"a.b.I\"", 1, nullptr, "m1.json:1"},
      {"same package, same content", {kGood, "{" + kPrivilege + "}"}, {},
       "shadowed-declaration", W, 1, "\"a.b.I\""},
      {"same operation in two documents", {WithAuthComponent(kSchemes + R"(, "operations": {"a.b.I.m": ["pw"]})"), WithAuthComponent(kSchemes + R"(, "operations": {"a.b.I.m": ["open"]})")}, {},
       "shadowed-declaration", E, 1, "\"a.b.I.m\"", 1, "authentication / component / operations / a.b.I.m"},
      // duplicate members
      {"section twice", {"{" + kPrivilege + ", " + R"("privilege": {}, )" + kAuthentication + "}"}, {},
       "duplicate-member", E, 0, "\"privilege\"", 2, nullptr, "only the first"},
      {"method twice", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "m": ["Q"]})")}, {},
       "duplicate-member", E, 0, "\"m\"", 2, nullptr, "the later replaces the earlier"},
      {"method twice, same list", {WithPrivilegeComponent(R"("a.b.I": {"m": ["P"], "m": ["P"]})")}, {},
       "duplicate-member", W, 0, "\"m\"", 2},
      {"level name twice", {WithAuthComponent(kSchemes + R"(, "packages": {"a.b": ["pw"], "a.b": []})")}, {},
       "duplicate-member", W, 0, "\"a.b\"", 2, nullptr, "joins both lists"},
      // what only the loader tells
      {"only empty packages", {R"({"privilege": {"component": {"default": {"a.b": []}}}})"}, {},
       "load-fails", E, 0, "{"},
      {"default nobody uses", {WithPrivilegeComponent(R"("default": {"a.bb": ["D"]}, "a.b.I": {"m": ["P"]})")}, {},
       "unused-default", W, 0, "\"a.bb\"", 1, nullptr, "did you mean \"a.b\"?"},
      // user-privilege documents
      {"privilege root not an array", {kGood}, {"{}"},
       "json-type", E, 1, "{"},
      {"entry without privs", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u"}])"},
       "missing-member", E, 1, "{"},
      {"misspelt privs", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u", "privs": ["P"], "prvs": []}])"},
       "unknown-member", E, 1, "\"prvs\"", 1, "[1] / prvs", "did you mean \"privs\"?"},
      {"obj twice", {kGood}, {R"([{"obj": "a.b.I.m", "obj": "x", "user": "u", "privs": ["P"]}])"},
       "duplicate-member", E, 1, "\"obj\"", 2},
      {"empty grant", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u", "privs": ["P"]},)" R"( {"obj": "a.b.I.m", "user": "v", "privs": []}])"},
       "empty-grant", W, 1, "[]"},
      {"grant listed twice", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u", "privs": ["P", "P"]}])"},
       "duplicate-grant", W, 1, "\"P\"", 2},
      {"grant in two entries", {kGood}, {"[{\"obj\": \"a.b.I.m\", \"user\": \"u\", \"privs\": [\"P\"]},\n" " {\"obj\": \"a.b.I.m\", \"user\": \"u\", \"privs\": [\"P\"]}]"},
       "duplicate-grant", W, 1, "\"P\"", 2},
      {"required but held by nobody", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u", "privs": ["p"]}])"},
       "unheld-privilege", W, 0, "\"P\"", 1, "privilege / component / a.b.I / m / [1]", "did you mean \"p\"?"},
      {"granted but required by nothing", {kGood}, {R"([{"obj": "a.b.I.m", "user": "u", "privs": ["P", "Q"]}])"},
       "unrequired-privilege", W, 1, "\"Q\""},
      {"misspelt interface in an object", {kGood}, {R"([{"obj": "acct-7", "user": "u", "privs": ["P"]}, {"obj": "a.b.J.m", "user": "u", "privs": ["P"]}])"},
       "unknown-operation-object", W, 1, "\"a.b.J.m\"", 1, "[2] / obj", "did you mean \"a.b.I.m\"?"},
      {"misspelt method in an object", {kGood}, {R"([{"obj": "a.b.I.mm", "user": "u", "privs": ["P"]}])"},
       "unknown-operation-object", W, 1, "\"a.b.I.mm\""},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Finding> findings = Lint(c);
    const std::string& text = c.document < c.metadata.size()
                                  ? c.metadata[c.document]
                                  : c.privileges[c.document - c.metadata.size()];
    // Zeros remain here if Place() cannot find the token; since it counts from 1, they cannot be
    // mistaken for a place it computed.
    std::size_t line = 0;
    std::size_t column = 0;
    Place(text, c.at, c.occurrence, line, column);
    // The numbering starts again at 1 for user-privilege documents: document 1 beside one metadata
    // document gives 1 - 1 + 1, hence p1.json.
    const std::string file =
        c.document < c.metadata.size()
            ? "m" + std::to_string(c.document + 1) + ".json"
            : "p" + std::to_string(c.document - c.metadata.size() + 1) + ".json";
    const Finding* match = nullptr;
    for (const Finding& f : findings) {
      // Severity, path and message are left out of the search on purpose of a clearer failure: a
      // finding in the right place with the wrong severity is reported as such below, not as
      // missing. The pointer refers into findings, which outlives it.
      if (f.id == c.id && f.file == file && f.line == line && f.column == column) match = &f;
    }
    EXPECT_NE(nullptr, match) << "no " << c.id << " at " << file << ":" << line << ":" << column
                              << " among:" << Describe(findings);
    // The expectation above is not fatal, so that the remaining rows still run; this row has to
    // stop here, before the null pointer is used.
    if (match == nullptr) continue;
    EXPECT_EQ(c.severity, match->severity) << match->message;
    if (c.path != nullptr) {
      EXPECT_EQ(c.path, match->path);
    }
    // A part of the message is enough, which leaves the rest of the wording free to change without
    // touching the table.
    if (c.says != nullptr) {
      EXPECT_NE(std::string::npos, match->message.find(c.says)) << match->message;
    }
  }
}

// The table compares places with Place(); here line and column are written out by hand, as an
// independent check, together with the complete text that FindingText() makes of a finding.
TEST(LinterTest, ReportsPlacesAcrossLines) {
  const std::string text = "{\n  \"privilege\": {\n    \"compnent\": {}\n  }\n}\n";
  const std::vector<Finding> findings = LintDocuments({{"doc.json", text}}, {});
  const Finding* unknown = nullptr;
  for (const Finding& f : findings) {
    if (f.id == "unknown-member") unknown = &f;
  }
  // Fatal, because the lines below dereference the pointer.
  ASSERT_NE(nullptr, unknown) << Describe(findings);
  EXPECT_EQ(3u, unknown->line);
  EXPECT_EQ(5u, unknown->column);
  EXPECT_EQ(
      "doc.json:3:5: error: unknown-member: unknown member \"compnent\" is ignored (did you "
      "mean \"component\"?) (at privilege / compnent)",
      FindingText(*unknown));
}

// The counterpart to the table, where extra findings go unnoticed: sound input must give none. The
// grant has to match kGood exactly, with P for a.b.I.m, since a privilege that is held but not
// required, or required but not held, is itself a finding.
TEST(LinterTest, SoundDocumentsAreClean) {
  const std::vector<Finding> findings = LintDocuments(
      {{"m.json", kGood}}, {{"p.json", R"([{"obj": "a.b.I.m", "user": "u", "privs": ["P"]}])"}},
      LintOptions{"id.none"});
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// The operation a.b.I.n has no privilege rule, which the table reports as an error when its scheme
// is pw. Listing open, whose identifier is id.none, declares the operation public, so the same gap
// is accepted once the option names that identifier.
TEST(LinterTest, NoAuthenticationSchemeMakesAnOperationPublic) {
  const std::string doc = WithAuthComponent(
      kSchemes + R"(, "packages": {"a.b": ["pw"]}, "operations": {"a.b.I.n": ["open"]})");
  // The same document is linted anew for each option value, and findings with other ids are left
  // out of the count, so the two results differ by the option alone.
  auto count = [&doc](const char* noAuthenticationScheme) {
    std::size_t n = 0;
    for (const Finding& f :
         LintDocuments({{"m.json", doc}}, {}, LintOptions{noAuthenticationScheme})) {
      n += f.id == "no-privilege" ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(0u, count("id.none"));
  EXPECT_EQ(1u, count(""));  // the linter cannot tell which scheme is the anonymous one
}

// The unknown members x and y stand on either side of the privilege section, and b.json has an
// array as its root, so the findings come from different checks and different documents. Their
// order must follow the text, not the order in which the checks ran.
TEST(LinterTest, FindingsComeInDocumentOrder) {
  const std::vector<Finding> findings = LintDocuments(
      {{"a.json", R"({"x": 1, "privilege": {"component": {}}, "y": 2})"}, {"b.json", "[1]"}}, {});
  // Without a minimum the loop below would pass on an empty list, having no pair to compare.
  ASSERT_GE(findings.size(), 3u) << Describe(findings);
  for (std::size_t i = 1; i < findings.size(); ++i) {
    const Finding& a = findings[i - 1];
    const Finding& b = findings[i];
    // File name decides first, then line, then column. Equal places are allowed, as two findings
    // may point at the same token. File names compare as text, which agrees here with the order in
    // which the documents are passed.
    EXPECT_TRUE(
        a.file < b.file ||
        (a.file == b.file && (a.line < b.line || (a.line == b.line && a.column <= b.column))))
        << Describe(findings);
  }
}

}  // namespace
