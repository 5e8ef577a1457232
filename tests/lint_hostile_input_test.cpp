// SPDX-License-Identifier: Apache-2.0
// Hostile documents given to the linter and the formatter: malformed JSON,
// wrong types everywhere, 100,000-deep nesting, huge texts. Each gives
// findings (or a formatted text), never a crash or an exception.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/lint/formatter.h"
#include "authz/lint/linter.h"

namespace {

using Zeto::Authz::Lint::Finding;
using Zeto::Authz::Lint::FormatDocument;
using Zeto::Authz::Lint::FormatOutcome;
using Zeto::Authz::Lint::LintDocuments;

// Builds JSON texts in memory and passes each to LintDocuments, mostly as a metadata and a grants
// document at once, and then to FormatDocument. The linter answers with a list of findings told
// apart by their id, the formatter with a flag and findings of its own. Nested and WrongTypes
// produce input and HasId searches the answers; Nested with an empty close gives a text that is
// never closed. The tests share no state, so they can run in any order.
std::string Nested(std::size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  // Reserves the exact final size, so the text is not copied while it grows. For 100,000 levels of
  // {"a": and } around 1 that is 100,000 * (5 + 1) + 1 = 600,001 bytes.
  text.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Looks for one id and ignores the rest, so a test using it still passes when the same text gives
// further findings.
bool HasId(const std::vector<Finding>& findings, const std::string& id) {
  for (const Finding& finding : findings) {
    if (finding.id == id) return true;
  }
  return false;
}

// Every kind of JSON value in every place of both formats.
std::vector<std::string> WrongTypes() {
  // Seven values in twelve templates give 84 documents. Some values are right for some of the
  // places, such as {} for a component, so not every document is wrong at the place where the
  // value was put.
  const std::vector<std::string> values = {"null", "true",    "-1.5e3", "\"s\"",
                                           "[]",   "[1, {}]", "{}"};
  std::vector<std::string> documents;
  for (const std::string& v : values) {
    documents.push_back(v);
    documents.push_back(R"({"privilege": )" + v + R"(, "authentication": )" + v + "}");
    documents.push_back(R"({"privilege": {"component": )" + v + "}}");
    documents.push_back(R"({"privilege": {"component": {"default": )" + v + R"(, "a.I": )" + v +
                        "}}}");
    // The value serves as the whole list of m and as a single element in the list of m.x, so [] is
    // a proper list in the first place and a wrong element in the second.
    documents.push_back(R"({"privilege": {"component": {"default": {"p": )" + v +
                        R"(}, "a.I": {"m": )" + v + R"(, "m.x": [)" + v + "]}}}}");
    documents.push_back(R"({"authentication": {"product": )" + v + "}}");
    documents.push_back(R"({"authentication": {"component": {"schemes": )" + v +
                        R"(, "packages": )" + v + "}}}");
    documents.push_back(R"({"authentication": {"component": {"schemes": {"s": )" + v +
                        R"(}, "services": {"a.I": )" + v + R"(}, "operations": {"a.I.m": [)" + v +
                        "]}}}}");
    documents.push_back(
        R"({"authentication": {"component": {"schemes": {"s": {"authenticationScheme": )" + v +
        "}}}}}");
    documents.push_back("[" + v + "]");
    documents.push_back(R"([{"obj": )" + v + R"(, "user": )" + v + R"(, "privs": )" + v + "}]");
    documents.push_back(R"([{"obj": "o", "user": "u", "privs": [)" + v + "]}]");
  }
  return documents;
}

TEST(LintHostileInputTest, MalformedJsonGivesASyntaxFinding) {
  // The text with a NUL byte needs its length of 3 spelled out, since a string built from the bare
  // literal would end at that byte and be just "{". 1e99999 follows the JSON grammar but is too
  // large for a double, and it is expected to be reported like the malformed texts.
  const std::vector<std::string> documents = {"",
                                              " ",
                                              "{",
                                              "}",
                                              "[",
                                              "{\"a\"",
                                              "{\"a\":",
                                              "{\"a\": 1,}",
                                              "[1,]",
                                              "{'a': 1}",
                                              "nul",
                                              "tru",
                                              "\"unterminated",
                                              "\"\\x\"",
                                              "\"\\ud800\"",
                                              "1e99999",
                                              "{\"a\" 1}",
                                              std::string("{\0}", 3),
                                              "\xff\xfe",
                                              "[\"\x01\"]",
                                              "-",
                                              "[01]"};
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    const std::vector<Finding> findings = LintDocuments({{"m.json", text}}, {{"p.json", text}});
    EXPECT_TRUE(HasId(findings, "json-syntax"))
        << (findings.empty() ? "" : FindingText(findings[0]));
    const FormatOutcome outcome = FormatDocument({"m.json", text});
    EXPECT_FALSE(outcome.formatted);
    EXPECT_TRUE(HasId(outcome.findings, "json-syntax"));
  }
}

TEST(LintHostileInputTest, WrongTypesGiveFindingsWhereverTheyAre) {
  for (const std::string& text : WrongTypes()) {
    SCOPED_TRACE(text);
    // Metadata documents are objects and grants documents are arrays, so a text that suits one
    // role is still wrong in the other. That is why at least one finding is expected for each
    // text.
    const std::vector<Finding> findings = LintDocuments({{"m.json", text}}, {{"p.json", text}});
    EXPECT_FALSE(findings.empty());
    for (const Finding& finding : findings) {
      // Lines and columns count from 1, so a 0 would be a finding without a place.
      EXPECT_GE(finding.line, 1u);
      EXPECT_GE(finding.column, 1u);
    }
    // The outcome is left unchecked because it differs between the texts; the call only has to
    // return.
    FormatDocument({"m.json", text});
  }
}

TEST(LintHostileInputTest, DeepNestingStaysOffTheCallStack) {
  // Deep enough that code calling itself once per level, while parsing, walking or freeing the
  // values, would be likely to run out of stack.
  constexpr std::size_t kDepth = 100000;
  // The third text has two deep values under the same member name, so the handling of repeated
  // members meets deep nesting too. The fourth puts the depth inside an interface, where the
  // linter looks for methods.
  const std::vector<std::string> documents = {
      Nested(kDepth, "[", "", "]"),
      Nested(kDepth, "{\"a\":", "1", "}"),
      R"({"privilege": {"component": {"a.I": {"m": ["P"]}}}, "note": )" +
          Nested(kDepth, "[", "", "]") + R"(, "note": )" + Nested(kDepth, "[", "", "]") + "}",
      R"({"privilege": {"component": {"a.I": )" + Nested(kDepth, "{\"m\":", "[]", "}") + "}}}",
      Nested(kDepth, "[", "", ""),  // never closed
  };
  for (const std::string& text : documents) {
    const std::vector<Finding> findings = LintDocuments({{"m.json", text}}, {{"p.json", text}});
    EXPECT_FALSE(findings.empty());
    const FormatOutcome outcome = FormatDocument({"m.json", text});
    EXPECT_FALSE(outcome.formatted);
    EXPECT_FALSE(outcome.findings.empty());
  }
  const FormatOutcome deep = FormatDocument({"m.json", Nested(kDepth, "[", "", "]")});
  // One finding is expected for the whole text, not one for each of the arrays beyond the limit.
  ASSERT_EQ(1u, deep.findings.size());
  EXPECT_EQ("fmt-too-deep", deep.findings[0].id);
  EXPECT_EQ(1u, deep.findings[0].line);
  // The text is a single line of brackets, so the array at level n starts at column n. Column 101
  // means that 100 levels are accepted, which leaves room for the 90 levels formatted below.
  EXPECT_EQ(101u, deep.findings[0].column);  // the first array below the allowed depth
  // Nesting the formats allow is formatted.
  EXPECT_TRUE(FormatDocument({"m.json", Nested(90, "[", "", "]")}).formatted);
}

TEST(LintHostileInputTest, HugeTextsAreHandled) {
  const std::string huge(4 * 1024 * 1024, 'x');
  // Each huge part is 4 MiB long. In the third text the two path names are equal up to a final
  // "y", so telling them apart takes a comparison over the full length. The last text repeats the
  // same huge privilege within one list.
  const std::vector<std::string> documents = {
      "{\"" + huge + "\": 1}",
      R"({"privilege": {"component": {")" + huge + R"(": {")" + huge + R"(": [")" + huge +
          R"("]}}}})",
      R"({"privilege": {"component": {"a.I": {"m.)" + huge + R"(": ["P"], "m.)" + huge +
          R"(y": ["P"]}}}})",
      R"([{"obj": ")" + huge + R"(", "user": "u", "privs": [")" + huge + R"(", ")" + huge +
          R"("]}])",
  };
  for (const std::string& text : documents) {
    const std::vector<Finding> findings = LintDocuments({{"m.json", text}}, {{"p.json", text}});
    EXPECT_FALSE(findings.empty());
    const FormatOutcome outcome = FormatDocument({"m.json", text});
    // Size is no reason to refuse a text, and neither are findings from the linter: each of these
    // texts has some and is formatted all the same.
    EXPECT_TRUE(outcome.formatted);
  }
}

TEST(LintHostileInputTest, ManyMembersAndDuplicates) {
  std::string members;
  // All 20,000 members are named m, and their lists cycle through P0, P1 and P2. Neighbours
  // therefore differ, while members three apart are equal.
  for (int i = 0; i < 20000; ++i)
    members += std::string(i ? ", " : "") + "\"m\": [\"P" + std::to_string(i % 3) + "\"]";
  const std::string text = R"({"privilege": {"component": {"a.I": {)" + members + "}}}}";
  const std::vector<Finding> findings = LintDocuments({{"m.json", text}}, {});
  EXPECT_TRUE(HasId(findings, "duplicate-member"));
  // Repeated members are reported by the linter but do not keep the document from being formatted.
  EXPECT_TRUE(FormatDocument({"m.json", text}).formatted);
}

TEST(LintHostileInputTest, ManyDistinctNamesAreCheckedWithoutEndlessSuggestions) {
  // Every required privilege differs from every granted one by one letter:
  // the worst case for "did you mean".
  constexpr int kNames = 20000;
  // Method and grant are built together from the same number, so each method has a grant on its
  // own object, but for a privilege that the method does not ask for.
  std::string methods;
  std::string grants;
  for (int i = 0; i < kNames; ++i) {
    // Starting at 100000 keeps the numbers six digits long, from 100000 to 119999, so the names do
    // not differ in length. Comparing each required name with each granted one would take 20,000 *
    // 20,000 = 400 million comparisons.
    const std::string n = std::to_string(100000 + i);
    methods += std::string(i ? ", " : "") + "\"m" + n + "\": [\"Req" + n + "\"]";
    grants += std::string(i ? ", " : "") + "{\"obj\": \"a.I.m" + n +
              "\", \"user\": \"u\", \"privs\": [\"Grt" + n + "\"]}";
  }
  const std::vector<Finding> findings =
      LintDocuments({{"m.json", R"({"privilege": {"component": {"a.I": {)" + methods + "}}}}"}},
                    {{"p.json", "[" + grants + "]"}});
  // The findings are counted instead of searched with HasId, so that a single missing or doubled
  // one fails the test. Each Req name is held by nobody and each Grt name is required by nothing,
  // which gives 20,000 findings of either kind.
  std::size_t unheld = 0;
  std::size_t unrequired = 0;
  for (const Finding& finding : findings) {
    unheld += finding.id == "unheld-privilege" ? 1 : 0;
    unrequired += finding.id == "unrequired-privilege" ? 1 : 0;
  }
  EXPECT_EQ(static_cast<std::size_t>(kNames), unheld);
  EXPECT_EQ(static_cast<std::size_t>(kNames), unrequired);
}

}  // namespace
