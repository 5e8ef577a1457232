// SPDX-License-Identifier: Apache-2.0
// The canonical layout, and that neither formatting nor linting changes a
// decision: the shop example and the documents of the loader tests load to
// the same model before and after fmt, and lint leaves models alone.
#include "authz/lint/formatter.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/lint/linter.h"
#include "authz/lint/same_model.h"
#include "authz/metadata/load_authz_info_metadata.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::PrivilegeMap;
using Zeto::Authz::Lint::FormatDocument;
using Zeto::Authz::Lint::FormatOutcome;
using Zeto::Authz::Lint::SameModel;
using Zeto::Authz::Lint::SamePrivileges;

// Binary mode keeps the line ends as they are, since the text is compared byte for byte with the
// formatter's output. A file that cannot be opened gives an empty text, so a caller has to check
// for that.
std::string ReadFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

// The model is replaced by a fresh one on each call, also when loading fails, so nothing carries
// over from an earlier document.
bool LoadMetadata(const std::string& text, std::shared_ptr<AuthzInfo>& model) {
  model = std::make_shared<AuthzInfo>();
  model->authnSchemas.noAuthenticationScheme = "com.example.noauth";
  std::istringstream stream(text);
  return Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(stream, model, nullptr);
}

// Relative to the working directory, so the tests have to run from a directory next to examples.
const std::string kShopMetadata = "../examples/shop/authz-metadata.json";
const std::string kShopPrivileges = "../examples/shop/privileges.json";

// Metadata documents that load, in the shapes the loader tests use.
const std::vector<std::string> kMetadataDocuments = {
    "{}",
    R"({"privilege": {"product": {"name": "p", "Tool": {"run": ["X"], "run.a..b": []}}}})",
    R"({"authentication": {"component": {"schemes": {"b": {"authenticationScheme": "id.b",)"
    R"( "authenticationScheme": "id.c"}}, "packages": {"a": ["b"], "a": ["b"]},)"
    R"( "packages": {"a": [], "x.y": ["b"]}, "operations": {"a.I.m": []}}}})",
    R"({"privilege": {"component": {"default": {"a.b": ["D"], "a.b": ["E"]}, "a.b.I":)"
    R"( {"m": ["P"], "m": ["Q", "R"], "m.x": ["S"], "m.x": ["T"], "n.tags.#key": ["U"]},)"
    R"( "a.b.I": {"k": []}, "unicode \u00e9\"\\\n": {"m": ["\u0000x"]}}, "product": 3},)"
    R"( "note": [1, 2.50, -0e+3, true, null, {"deep": [[[]]]}], "privilege": false})",
};

TEST(FormatterTest, ShopExampleIsInItsCanonicalLayout) {
  for (const std::string& path : {kShopMetadata, kShopPrivileges}) {
    SCOPED_TRACE(path);
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    const FormatOutcome outcome = FormatDocument({path, text});
    ASSERT_TRUE(outcome.formatted);
    // The example files must equal the formatter's own output, so a change to the layout rules
    // means reformatting them as well.
    EXPECT_EQ(text, outcome.text);
    EXPECT_TRUE(outcome.findings.empty());
  }
}

TEST(FormatterTest, LayoutKeepsOrderDuplicatesAndTexts) {
  const FormatOutcome outcome =
      FormatDocument({"d.json",
                      "{\"b\":{\"x\":1,\"x\":2},  \"a\":[\"q\\u0001\",1.50e2],\"s\":{\"t\":{}}, "
                      "\"l\":[{\"obj\":\"o\",\"privs\":[\"p\"]},[]]}"});
  ASSERT_TRUE(outcome.formatted);
  // Breaking depends on what a container holds: an object of plain values and a short array of
  // them stay on one line, and so does a list entry with a short array inside, but the object "s"
  // is broken because it holds another object, even an empty one. Spelling is kept too: 1.50e2 is
  // not rewritten as 150, nor is the escape decoded.
  EXPECT_EQ(
      "{\n"
      "  \"b\": {\"x\": 1, \"x\": 2},\n"
      "  \"a\": [\"q\\u0001\", 1.50e2],\n"
      "  \"s\": {\n"
      "    \"t\": {}\n"
      "  },\n"
      "  \"l\": [\n"
      "    {\"obj\": \"o\", \"privs\": [\"p\"]},\n"
      "    []\n"
      "  ]\n"
      "}\n",
      outcome.text);
}

TEST(FormatterTest, LongArraysTakeOneElementPerLine) {
  std::string names;
  for (int i = 0; i < 12; ++i)
    names += std::string(i ? ", " : "") + "\"Privilege.Number" + std::to_string(i) + "\"";
  // On one line the twelve names would take over 250 characters. The check below compares just the
  // start of the result, which is enough to show the break after the bracket and the indent of
  // four.
  const FormatOutcome outcome = FormatDocument({"d.json", "{\"m\": [" + names + "]}"});
  ASSERT_TRUE(outcome.formatted);
  EXPECT_EQ(0u, outcome.text.find("{\n  \"m\": [\n    \"Privilege.Number0\",\n"));
}

TEST(FormatterTest, FormattingChangesNoModel) {
  std::vector<std::string> documents = kMetadataDocuments;
  documents.push_back(ReadFile(kShopMetadata));
  for (const std::string& text : documents) {
    SCOPED_TRACE(text);
    std::shared_ptr<AuthzInfo> before;
    std::shared_ptr<AuthzInfo> after;
    // Loading the original is a precondition: comparing with the model of a refused document would
    // prove nothing.
    ASSERT_TRUE(LoadMetadata(text, before));
    const FormatOutcome outcome = FormatDocument({"d.json", text});
    ASSERT_TRUE(outcome.formatted);
    ASSERT_TRUE(LoadMetadata(outcome.text, after));
    EXPECT_TRUE(SameModel(*before, *after)) << outcome.text;
    // The layout is a fixed point.
    EXPECT_EQ(outcome.text, FormatDocument({"d.json", outcome.text}).text);
  }
  // The grants have their own parser and model type, so they are compared apart from the metadata
  // documents.
  const std::string grants = ReadFile(kShopPrivileges);
  PrivilegeMap before;
  PrivilegeMap after;
  std::istringstream original(grants);
  ASSERT_TRUE(Zeto::Authz::AuthzDataJsonParser::Load(original, before));
  std::istringstream formatted(FormatDocument({"p.json", grants}).text);
  ASSERT_TRUE(Zeto::Authz::AuthzDataJsonParser::Load(formatted, after));
  EXPECT_TRUE(SamePrivileges(before, after));
}

TEST(FormatterTest, SchemesMoveFirstSoASortedDocumentLoadsAgain) {
  // Keys sorted by a JSON formatter: "operations" and "packages" come
  // before "schemes", and the loader refuses the document.
  const std::string sorted =
      R"({"authentication": {"component": {"name": "shop", "operations": {"a.I.m": ["pw"]},)"
      R"( "packages": {"a": ["pw", "tok"]}, "schemes": {"pw": {"authenticationScheme": "id.pw"},)"
      R"( "tok": {"authenticationScheme": "id.tok"}}}}, "privilege": {"component": {"a.I": {"m": ["P"]}}}})";
  std::shared_ptr<AuthzInfo> model;
  // The refusal is the starting point: the same content has to load at the end, once its keys are
  // reordered.
  ASSERT_FALSE(LoadMetadata(sorted, model));
  const FormatOutcome outcome = FormatDocument({"sorted.json", sorted});
  ASSERT_TRUE(outcome.formatted);
  ASSERT_EQ(1u, outcome.findings.size());
  EXPECT_EQ("schemes-moved", outcome.findings[0].id);
  EXPECT_LT(outcome.text.find("\"schemes\""), outcome.text.find("\"operations\""));
  // "name" stood ahead of "operations" in the input and must still do so after the move.
  EXPECT_LT(outcome.text.find("\"name\""), outcome.text.find("\"operations\""));
  ASSERT_TRUE(LoadMetadata(outcome.text, model));
  // The package lists pw before tok, and the resolved ids come out in that order, so the move
  // leaves the order within the list alone.
  EXPECT_EQ((std::vector<std::string>{"id.pw", "id.tok"}),
            model->authnSchemas.packageSchemes.at("a"));
}

TEST(FormatterTest, SchemesStayWhereARedefinitionWouldChangeALevel) {
  // "packages" sees pw as id.one; moving the later "schemes" first would
  // make it id.two.
  const std::string text =
      R"({"authentication": {"component": {"schemes": {"pw": {"authenticationScheme": "id.one"}},)"
      R"( "packages": {"a": ["pw"]}, "schemes": {"pw": {"authenticationScheme": "id.two"}},)"
      R"( "operations": {"a.I.m": ["pw"]}}}})";
  std::shared_ptr<AuthzInfo> before;
  std::shared_ptr<AuthzInfo> after;
  // The document loads as it stands, because a definition of pw precedes each use, and this model
  // is the reference for the formatted text.
  ASSERT_TRUE(LoadMetadata(text, before));
  const FormatOutcome outcome = FormatDocument({"d.json", text});
  ASSERT_TRUE(outcome.formatted);
  // Declining the move is reported as a finding, but the document is still formatted.
  ASSERT_EQ(1u, outcome.findings.size());
  EXPECT_EQ("schemes-not-moved", outcome.findings[0].id);
  ASSERT_TRUE(LoadMetadata(outcome.text, after));
  EXPECT_TRUE(SameModel(*before, *after));
}

TEST(FormatterTest, RefusesWhatItCannotKeep) {
  const struct {
    const char* text;
    const char* id;
    // Line and column count from 1. In the first case the reported place is the closing bracket in
    // column 11, not the comma before it in column 10.
    std::size_t line;
    std::size_t column;
  } cases[] = {
      {"{\n  \"a\": [1,]\n}", "json-syntax", 2, 11},
      {"[] trailing", "json-trailing-text", 1, 4},
      {"", "json-syntax", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const FormatOutcome outcome = FormatDocument({"d.json", c.text});
    EXPECT_FALSE(outcome.formatted);
    // A refusal carries no text at all, so a caller gets no partly formatted document.
    EXPECT_TRUE(outcome.text.empty());
    ASSERT_EQ(1u, outcome.findings.size());
    EXPECT_EQ(c.id, outcome.findings[0].id);
    EXPECT_EQ(Zeto::Authz::Lint::Severity::Error, outcome.findings[0].severity);
    EXPECT_EQ(c.line, outcome.findings[0].line);
    EXPECT_EQ(c.column, outcome.findings[0].column);
  }
}

TEST(LinterModelTest, LintingLeavesTheModelAsTheLoaderBuildsIt) {
  const std::string text = ReadFile(kShopMetadata);
  std::shared_ptr<AuthzInfo> model;
  ASSERT_TRUE(LoadMetadata(text, model));
  std::shared_ptr<AuthzInfo> reference;
  // A second, separate load, so the comparison below does not match an object with itself.
  ASSERT_TRUE(LoadMetadata(text, reference));
  // The scheme name is the one LoadMetadata sets on its models, so linting and loading start from
  // the same value.
  const std::vector<Zeto::Authz::Lint::Finding> findings = Zeto::Authz::Lint::LintDocuments(
      {{"m.json", text}}, {{"p.json", ReadFile(kShopPrivileges)}}, {"com.example.noauth"});
  EXPECT_TRUE(findings.empty());
  EXPECT_TRUE(SameModel(*reference, *model));
  // A model loaded after linting is the same too: the linter keeps no state.
  std::shared_ptr<AuthzInfo> again;
  ASSERT_TRUE(LoadMetadata(text, again));
  EXPECT_TRUE(SameModel(*reference, *again));
}

}  // namespace
