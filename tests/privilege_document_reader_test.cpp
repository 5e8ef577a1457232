// SPDX-License-Identifier: Apache-2.0
// AuthzDataJsonParser::Load reads the document entry by entry; the tree
// loader it replaced is kept as the reference. Both run over the same
// documents, streams and earlier map contents, and must agree on
// everything a caller sees: the result, the messages, the map, the
// stream's state and what is left unread in it.
#include "privileges/privilege_document_reader.h"

#include <cstddef>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_data_json_parser.h"
#include "privilege_documents.h"
#include "privileges/tree_privilege_loader.h"

namespace {

using Zeto::BaseMessage;
using Zeto::Authz::AuthzDataJsonParser;
using Zeto::Authz::PrivilegeMap;

struct Outcome {
  bool ok = false;
  std::vector<std::string> messages;  // "id|default text|arg,arg"
  PrivilegeMap map;
  std::ios_base::iostate state = std::ios_base::goodbit;
  std::string rest;
};

template <typename LoadFn>
Outcome Run(LoadFn load, const std::string& text, const PrivilegeMap& before, bool startBad) {
  std::istringstream stream(text);
  if (startBad) stream.setstate(std::ios_base::failbit);
  Outcome outcome;
  outcome.map = before;
  std::list<BaseMessage> messages{BaseMessage("caller.earlier", "earlier", {})};
  outcome.ok = load(stream, outcome.map, messages);
  for (const BaseMessage& message : messages) {
    std::string args;
    for (const std::string& arg : message.args) args += (args.empty() ? "" : ",") + arg;
    outcome.messages.push_back(message.id + "|" + message.defaultMessage + "|" + args);
  }
  outcome.state = stream.rdstate();
  stream.clear();
  std::ostringstream rest;
  rest << stream.rdbuf();
  outcome.rest = rest.str();
  return outcome;
}

// The maps a document is loaded into: empty, holding sorted lists (as a
// successful load leaves them), and holding unsorted ones (as a failed load
// or the caller may leave them).
const PrivilegeMap kBefore[] = {
    {},
    {{"o", {{"u", {"A", "P"}}}}, {"before", {{"u", {"A", "Z"}}, {"v", {}}}}, {"bare", {}}},
    {{"o", {{"u", {"Q", "B"}}}}, {"before", {{"u", {"Z", "A"}}}}},
};

void ExpectSame(const std::string& text) {
  for (std::size_t b = 0; b < sizeof kBefore / sizeof kBefore[0]; ++b) {
    for (const bool startBad : {false, true}) {
      SCOPED_TRACE("map " + std::to_string(b) + (startBad ? ", bad stream" : ""));
      const Outcome ours =
          Run([](std::istream& s, PrivilegeMap& m,
                 std::list<BaseMessage>& msgs) { return AuthzDataJsonParser::Load(s, m, msgs); },
              text, kBefore[b], startBad);
      const Outcome tree =
          Run(Zeto::Authz::Detail::LoadWithDocumentTree, text, kBefore[b], startBad);
      EXPECT_EQ(tree.ok, ours.ok);
      EXPECT_EQ(tree.messages, ours.messages);
      EXPECT_EQ(tree.map, ours.map);
      EXPECT_EQ(tree.state, ours.state);
      EXPECT_EQ(tree.rest, ours.rest);
      if (startBad) break;  // a bad stream is not read: once is enough
    }
  }
}

TEST(PrivilegeDocumentReaderTest, AgreesWithTheTreeLoaderOnEveryShape) {
  for (const std::string& text : TestDocuments::Shapes()) {
    SCOPED_TRACE("document: " + text.substr(0, 200));
    ExpectSame(text);
  }
}

TEST(PrivilegeDocumentReaderTest, AgreesWithTheTreeLoaderOnRandomDocuments) {
  TestDocuments::DocumentMaker maker(20261224);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = maker.Make();
    SCOPED_TRACE("document: " + text);
    ExpectSame(text);
    if (::testing::Test::HasFailure()) break;  // one document is enough to debug
  }
}

}  // namespace
