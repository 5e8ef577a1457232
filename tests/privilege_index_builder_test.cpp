// SPDX-License-Identifier: Apache-2.0
// PrivilegeIndexBuilder::Load against AuthzDataJsonParser::Load over the
// same documents: the same result, messages, stream state and unread rest,
// and an index that holds what the loaded map holds (each list's names
// sorted, each once), also across several loads into one builder.
#include "authz/privilege_index_builder.h"

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_data_json_parser.h"
#include "authz/privilege_index.h"
#include "privilege_documents.h"

namespace {

using Zeto::BaseMessage;
using Zeto::Authz::AuthzDataJsonParser;
using Zeto::Authz::PrivilegeIndex;
using Zeto::Authz::PrivilegeIndexBuilder;
using Zeto::Authz::PrivilegeMap;

// What a load told its caller and left in the stream.
struct Told {
  bool ok;
  std::vector<std::string> messages;
  std::ios_base::iostate state;
  std::string rest;
  bool operator==(const Told& other) const {
    return ok == other.ok && messages == other.messages && state == other.state &&
           rest == other.rest;
  }
};

template <typename LoadFn>
Told Load(const std::string& text, LoadFn load) {
  std::istringstream stream(text);
  std::list<BaseMessage> messages{BaseMessage("caller.earlier", "earlier", {})};
  Told told{load(stream, messages), {}, stream.rdstate(), ""};
  for (const BaseMessage& message : messages) {
    std::string args;
    for (const std::string& arg : message.args) args += "," + arg;
    told.messages.push_back(message.id + "|" + message.defaultMessage + args);
  }
  stream.clear();
  std::ostringstream rest;
  rest << stream.rdbuf();
  told.rest = rest.str();
  return told;
}

// The grants as object -> user -> distinct names, ascending.
using Grants = std::map<std::string, std::map<std::string, std::set<std::string>>>;

Grants OfMap(const PrivilegeMap& map) {
  Grants grants;
  for (const auto& object : map) {
    auto& users = grants[object.first];
    for (const auto& user : object.second) {
      users[user.first].insert(user.second.begin(), user.second.end());
    }
  }
  return grants;
}

// Reads back from `index` every object and user that `expected` names, and
// checks the held spans ascend; an object or user the index adds beyond
// them shows in the counts.
Grants OfIndex(const PrivilegeIndex& index, const Grants& expected) {
  Grants grants;
  std::set<std::string> users;
  for (const auto& object : expected) {
    grants[object.first];
    for (const auto& user : object.second) {
      users.insert(user.first);
      PrivilegeIndex::Held held{};
      if (!index.FindHeld(object.first, index.FindUser(user.first), held)) continue;
      EXPECT_TRUE(std::is_sorted(held.begin, held.end));
      EXPECT_EQ(held.end, std::adjacent_find(held.begin, held.end));
      auto& names = grants[object.first][user.first];
      for (const auto* id = held.begin; id != held.end; ++id) names.emplace(index.Name(*id));
    }
  }
  EXPECT_EQ(expected.size(), index.Objects());
  EXPECT_EQ(users.size(), index.Users());
  return grants;
}

// Loads `documents` one after another into a map and into a builder.
void ExpectSameAsTheMapLoader(const std::vector<std::string>& documents) {
  PrivilegeMap map;
  PrivilegeIndexBuilder builder;
  for (const std::string& text : documents) {
    SCOPED_TRACE("document: " + text.substr(0, 200));
    const Told loader = Load(text, [&map](std::istream& s, std::list<BaseMessage>& m) {
      return AuthzDataJsonParser::Load(s, map, m);
    });
    const Told ours = Load(text, [&builder](std::istream& s, std::list<BaseMessage>& m) {
      return builder.Load(s, m);
    });
    EXPECT_TRUE(loader == ours) << "ok " << loader.ok << " vs " << ours.ok;
    EXPECT_EQ(loader.messages, ours.messages);
  }
  const PrivilegeIndex index = builder.Build();
  const Grants expected = OfMap(map);
  EXPECT_EQ(expected, OfIndex(index, expected));

  // The same index from the map.
  PrivilegeIndexBuilder fromMap;
  fromMap.Add(map);
  EXPECT_EQ(expected, OfIndex(fromMap.Build(), expected));
}

TEST(PrivilegeIndexBuilderTest, LoadsEveryShapeAsTheMapLoaderDoes) {
  for (const std::string& text : TestDocuments::Shapes()) ExpectSameAsTheMapLoader({text});
}

TEST(PrivilegeIndexBuilderTest, SeveralLoadsMergeAsIntoOneMap) {
  // Documents that fail (keeping what came before the problem) and ones
  // that are not JSON (keeping nothing) between ones that load.
  ExpectSameAsTheMapLoader({
      R"([{"obj":"o","user":"u","privs":["B","A"]},{"obj":"p","user":"v","privs":[]}])",
      R"([{"obj":"o","user":"u","privs":["C","A"]},{"obj":"q","user":"w","privs":["X",1]}])",
      R"([{"obj":"o","user":"z","privs":["Q"]},{"obj":"r","user":"u","privs":["Y"]},)",
      R"([{"obj":"r","privs":["R"]}])",
      R"([{"obj":"o","user":"u","privs":["A","D"]}] trailing)",
  });
  TestDocuments::DocumentMaker maker(4242);
  for (int run = 0; run < 200; ++run) {
    std::vector<std::string> documents;
    for (int d = 0; d < 4; ++d) documents.push_back(maker.Make());
    ExpectSameAsTheMapLoader(documents);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(PrivilegeIndexBuilderTest, GrantsBeyondOneBlockAreSortedAcrossBlocks) {
  // 150 000 grants, in an order unrelated to objects, users and names, so
  // that the builder's sort and its release of blocks work across several.
  std::string text = "[";
  unsigned long state = 1;
  for (int e = 0; e < 150000; ++e) {
    state = state * 6364136223846793005ul + 1442695040888963407ul;
    const unsigned long r = state >> 33;
    text += (e ? "," : "") + std::string(R"({"obj":"o)") + std::to_string(r % 9973) +
            R"(","user":"u)" + std::to_string((r >> 14) % 97) + R"(","privs":["P)" +
            std::to_string((r >> 21) % 31) + R"("]})";
  }
  text += "]";
  ExpectSameAsTheMapLoader({text});

  // Sorted runs, as several exports one after another make them: the same
  // grants twice in ascending order, then once in descending order.
  std::string runs = "[";
  for (int round = 0; round < 3; ++round) {
    for (int e = 0; e < 40000; ++e) {
      const int k = round < 2 ? e : 39999 - e;
      runs += (round + e ? "," : "") + std::string(R"({"obj":"o)") + std::to_string(k / 4) +
              R"(","user":"u)" + std::to_string(k % 4) + R"(","privs":["P)" +
              std::to_string(k % 7) + R"("]})";
    }
  }
  ExpectSameAsTheMapLoader({runs + "]"});
}

TEST(PrivilegeIndexBuilderTest, ABuiltBuilderStartsAgainEmpty) {
  PrivilegeIndexBuilder builder;
  std::istringstream first(R"([{"obj":"o","user":"u","privs":["A"]}])");
  ASSERT_TRUE(builder.Load(first));
  EXPECT_EQ(1u, builder.Build().Grants());
  const PrivilegeIndex empty = builder.Build();
  EXPECT_EQ(0u, empty.Objects());
  PrivilegeIndex::Held held{};
  EXPECT_FALSE(empty.FindHeld("o", empty.FindUser("u"), held));
}

}  // namespace
