// SPDX-License-Identifier: Apache-2.0
#include "authz/authz_data_json_parser.h"

#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Zeto::BaseMessage;
using Zeto::Authz::AuthzDataJsonParser;
using Zeto::Authz::PrivilegeMap;

using Privileges = std::vector<std::string>;

// Checks the loader that reads a JSON array of entries with "obj", "user" and "privs" into a
// PrivilegeMap, which nests privilege lists by object and user. LoadText runs one load with a
// message already in the list and returns the result with the messages added; Texts reduces those
// to plain strings for comparison. The tests cover the messages of failures, merging and sorting
// on success, what a failed load leaves behind, and how far the stream is read. A load that
// returns false may still have changed the map.
std::vector<std::string> Texts(const std::list<BaseMessage>& messages) {
  std::vector<std::string> texts;
  for (const BaseMessage& message : messages) texts.push_back(message.defaultMessage);
  return texts;
}

// Loads `text` into `map`; the messages of the load, without the one that
// stands for the caller's earlier contents (checked to stay first).
struct Loaded {
  bool ok;
  std::list<BaseMessage> messages;
};
Loaded LoadText(const std::string& text, PrivilegeMap& map) {
  std::istringstream stream(text);
  // The message already in the list shows whether a load appends to it or puts its own messages
  // ahead of the caller's.
  std::list<BaseMessage> messages{BaseMessage("caller.earlier", "earlier", {})};
  const bool ok = AuthzDataJsonParser::Load(stream, map, messages);
  EXPECT_EQ("caller.earlier", messages.front().id) << "earlier messages must stay first";
  // Taken out again, so that the cases list just what the load itself reported.
  messages.pop_front();
  return Loaded{ok, messages};
}

// A valid entry that rows put around a bad one to move its number: with one in front, the bad
// entry is item 2.
const char kEntry[] = R"({"obj":"o","user":"u","privs":["P"]})";

TEST(AuthzDataJsonParserTest, BadDocumentsFailWithTheMessagesOfTheProblem) {
  const std::string entry = kEntry;
  const std::string parse = "Failed to parse json";
  const std::string root = "Element: Root object is not an array";
  // Items and privileges are numbered from 1, and the inner problem comes before the item that
  // holds it: ["A","B",3] in the first entry gives "Privilege (3)" and then "item (1)". Syntax is
  // settled before entries are looked at, so "[1,]" gives the parse message alone and says nothing
  // about the 1.
  const struct {
    std::string doc;
    std::vector<std::string> texts;
  } cases[] = {
      // The document as a whole.
      {"", {parse}},
      {" \n\t\r ", {parse}},
      {"[", {parse}},
      {"[" + entry + ",", {parse}},
      {R"([{"obj":"o"])", {parse}},
      {"nul", {parse}},
      {"[1,]", {parse}},
      {"{}", {root}},
      {R"({"obj":"o","user":"u","privs":[]})", {root}},
      {"\"text\"", {root}},
      {"12", {root}},
      {"null", {root}},
      // Entries that are not objects: one message, no item message.
      {"[1]", {"(1) item is not an object"}},
      {"[[]]", {"(1) item is not an object"}},
      {"[" + entry + ",\"x\"," + entry + "]", {"(2) item is not an object"}},
      {"[" + entry + ",1,{}]", {"(2) item is not an object"}},  // later ones unread
      // "obj".
      {"[{}]", {"Element: (obj) is not found", "Failed to parse item (1)"}},
      {R"([{"OBJ":"o","user":"u","privs":[]}])",
       {"Element: (obj) is not found", "Failed to parse item (1)"}},
      // Member names are read up to a NUL: "obj\u0000x" is the member "obj".
      {R"([{"obj\u0000x":1,"obj":"o","user":"u","privs":[]}])",
       {"obj is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":1,"user":"u","privs":[]}])", {"obj is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":{"a":"b"},"user":"u","privs":[]}])",
       {"obj is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":null,"user":"u","privs":[]}])",
       {"obj is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":7,"obj":"o","user":"u","privs":[]}])",  // the first occurrence counts
       {"obj is not a string", "Failed to parse item (1)"}},
      // "user".
      {"[" + entry + R"(,{"obj":"o","privs":[]}])",
       {"Element: (user) is not found", "Failed to parse item (2)"}},
      {R"([{"obj":"o","user":["u"],"privs":[]}])",
       {"user is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":"o","user":true,"privs":[]}])",
       {"user is not a string", "Failed to parse item (1)"}},
      // "privs".
      {R"([{"obj":"o","user":"u"}])",
       {"Element: (privs) is not found", "Failed to parse item (1)"}},
      {R"([{"obj":"o","user":"u","privs":"P"}])",
       {"Element: privs is not an array", "Failed to parse item (1)"}},
      {R"([{"obj":"o","user":"u","privs":{"P":1}}])",
       {"Element: privs is not an array", "Failed to parse item (1)"}},
      {R"([{"obj":"o","user":"u","privs":["A","B",3]}])",
       {"Privilege (3) is not a string", "Failed to parse item (1)"}},
      {"[" + entry + "," + entry + R"(,{"obj":"o","user":"u","privs":[["A"]]}])",
       {"Privilege (1) is not a string", "Failed to parse item (3)"}},
      {R"([{"obj":"o","user":"u","privs":["A",null]}])",
       {"Privilege (2) is not a string", "Failed to parse item (1)"}},
      {R"([{"obj":"o","user":"u","privs":["A",{}]}])",
       {"Privilege (2) is not a string", "Failed to parse item (1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("document: " + c.doc);
    // A new map for each row. Its content is not compared here, because a failed load may leave
    // entries in it; a later test covers those.
    PrivilegeMap map;
    const Loaded loaded = LoadText(c.doc, map);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(c.texts, Texts(loaded.messages));
  }
}

TEST(AuthzDataJsonParserTest, MessagesCarryTheirIdsAndArguments) {
  using Args = std::list<std::string>;
  // ids and args run in parallel, one element per message. For "[{}, 2]" that is "obj" for the
  // missing member and then "1" for its item; the 2 adds nothing because the load stops at the
  // first bad entry. Numbers are passed as text.
  const struct {
    const char* doc;
    std::vector<std::string> ids;
    std::vector<Args> args;
  } cases[] = {
      {"", {"zeto.authz.json.parse"}, {{}}},
      {"{}", {"zeto.authz.json.not.array"}, {{"Root object"}}},
      {"[{}, 2]", {"zeto.authz.json.no.item", "zeto.authz.json.parse.item"}, {{"obj"}, {"1"}}},
      {R"([{"obj":"o","user":"u","privs":[]}, 2])",
       {"zeto.authz.json.not.object.in.list"},
       {{"2"}}},
      {R"([{"obj":"o","user":1}])",
       {"zeto.authz.json.not.string", "zeto.authz.json.parse.item"},
       {{"user"}, {"1"}}},
      {R"([{"obj":"o","user":"u","privs":1}])",
       {"zeto.authz.json.not.array", "zeto.authz.json.parse.item"},
       {{"privs"}, {"1"}}},
      {R"([{"obj":"o","user":"u","privs":[]},{"obj":"o","user":"u","privs":["a","b",1.5]}])",
       {"zeto.authz.json.priv.not.string", "zeto.authz.json.parse.item"},
       {{"3"}, {"2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("document: ") + c.doc);
    PrivilegeMap map;
    const Loaded loaded = LoadText(c.doc, map);
    EXPECT_FALSE(loaded.ok);
    std::vector<std::string> ids;
    std::vector<Args> args;
    for (const BaseMessage& message : loaded.messages) {
      ids.push_back(message.id);
      args.push_back(message.args);
    }
    EXPECT_EQ(c.ids, ids);
    EXPECT_EQ(c.args, args);
  }
}

TEST(AuthzDataJsonParserTest, EntriesMergeAndEveryListIsSortedAfterALoad) {
  PrivilegeMap map;
  map["before"]["u"] = {"Z", "A"};  // put there by the caller, unsorted
  const Loaded first = LoadText(R"([
      {"obj":"obj-1","user":"user-1","privs":["P2"]},
      {"obj":"obj-1","user":"user-1","privs":["P1","P2"], "comment":"ignored"},
      {"obj":"obj-1","user":"user-2","privs":["b","B","a"]},
      {"obj":"obj-2","user":"user-1","privs":[]}])",
                                map);
  ASSERT_TRUE(first.ok);
  EXPECT_THAT(first.messages, IsEmpty());
  // Sorting covers the whole map, so even the caller's "Z", "A" under "before" changes although
  // the document does not name it. The order is by character code, which puts capitals first: "b",
  // "B", "a" becomes "B", "a", "b". An empty "privs" still creates its user with an empty list.
  EXPECT_EQ((PrivilegeMap{{"before", {{"u", {"A", "Z"}}}},
                          {"obj-1", {{"user-1", {"P1", "P2", "P2"}}, {"user-2", {"B", "a", "b"}}}},
                          {"obj-2", {{"user-1", {}}}}}),
            map);

  // A second load appends to the same lists and sorts again; a privilege
  // granted by both stays twice.
  const Loaded second = LoadText(R"([{"obj":"obj-2","user":"user-1","privs":["Q"]},
      {"obj":"obj-1","user":"user-1","privs":["P0","P1"]}])",
                                 map);
  ASSERT_TRUE(second.ok);
  // P1, P2, P2 from the first load and P0, P1 from the second make five entries, sorted together.
  EXPECT_EQ((Privileges{"P0", "P1", "P1", "P2", "P2"}), map["obj-1"]["user-1"]);
  EXPECT_EQ((Privileges{"Q"}), map["obj-2"]["user-1"]);
  // Also guards the two lookups above: operator[] would have added an object that it did not find,
  // and the count would be higher.
  EXPECT_EQ(3u, map.size());

  // An empty document changes nothing.
  const PrivilegeMap kept = map;
  EXPECT_TRUE(LoadText("[]", map).ok);
  EXPECT_EQ(kept, map);
}

TEST(AuthzDataJsonParserTest, TextsAreTakenWholeAndExactly) {
  PrivilegeMap map;
  const Loaded loaded = LoadText(
      R"([{"obj":"a\u0000b","user":" U ","privs":["P\u0000x","p"," P"],"user":"second"}])", map);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(1u, map.size());
  // The length must be given, since a string built from the literal alone would end at the NUL and
  // be just "a". Values keep the text behind a NUL, unlike member names, which are compared only
  // up to it.
  const auto& users = map.at(std::string("a\0b", 3));
  ASSERT_EQ(1u, users.size());  // the first "user" counts
  // Blanks are kept as part of the text, and the space sorts ahead of "P", which sorts ahead of
  // "p".
  EXPECT_EQ((Privileges{" P", std::string("P\0x", 3), "p"}), users.at(" U "));
}

TEST(AuthzDataJsonParserTest, AFailedLoadKeepsWhatCameBeforeTheProblemUnsorted) {
  PrivilegeMap map;
  map["before"]["u"] = {"Z", "A"};
  const Loaded loaded = LoadText(R"([
      {"obj":"o1","user":"u1","privs":["B","A"]},
      {"obj":"o2","user":"u2","privs":["Y","X",7,"W"]},
      {"obj":"o3","user":"u3","privs":["C"]}])",
                                 map);
  EXPECT_FALSE(loaded.ok);
  // Sorting is left to a load that succeeds, so the lists of "before" and "o1" keep their order.
  // In "o2" the privileges are stored one by one as they are read: "Y" and "X" are in when the 7
  // ends the load, "W" and the entry "o3" are not.
  EXPECT_EQ((PrivilegeMap{{"before", {{"u", {"Z", "A"}}}},
                          {"o1", {{"u1", {"B", "A"}}}},
                          {"o2", {{"u2", {"Y", "X"}}}}}),
            map);

  // A missing "user" leaves the object's (empty) entry; a missing "obj"
  // adds nothing.
  PrivilegeMap noUser;
  EXPECT_FALSE(LoadText(R"([{"obj":"o4","privs":["P"]}])", noUser).ok);
  EXPECT_EQ((PrivilegeMap{{"o4", {}}}), noUser);
  PrivilegeMap noObj;
  EXPECT_FALSE(LoadText(R"([{"user":"u","privs":["P"]}])", noObj).ok);
  EXPECT_THAT(noObj, IsEmpty());
}

TEST(AuthzDataJsonParserTest, DeepNestingEndsInAMessageNotACrash) {
  // A reader that called itself once per bracket would need this many stack frames, more than a
  // usual stack holds.
  const std::size_t depth = 100000;
  const std::string open(depth, '['), close(depth, ']');
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
  // The unclosed rows fail as bad syntax. The closed ones are valid JSON, so they get past the
  // parser and fail on the type: in "closed arrays" the outermost pair is the root and its first
  // item is again an array; in the last row the outermost pair is "privs" itself and its first
  // privilege is an array.
  const struct {
    const char* name;
    std::string doc;
    std::vector<std::string> texts;
  } cases[] = {
      {"unclosed arrays", open, {"Failed to parse json"}},
      {"unclosed objects", "[" + objects, {"Failed to parse json"}},
      {"closed arrays", open + close, {"(1) item is not an object"}},
      {"arrays in privs",
       R"([{"obj":"o","user":"u","privs":)" + open + close + "}]",
       {"Privilege (1) is not a string", "Failed to parse item (1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrivilegeMap map;
    const Loaded loaded = LoadText(c.doc, map);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(c.texts, Texts(loaded.messages));
  }
}

TEST(AuthzDataJsonParserTest, ReadsTheStreamOnlyUpToTheEndOfTheRootValue) {
  // The rest starts right behind the root value in the failing rows too, since the root is read to
  // its end before its type or its items are judged.
  const struct {
    const char* doc;
    bool ok;
    const char* rest;  // what is left unread
  } cases[] = {
      {"[] [1]", true, " [1]"},
      {"  [{\"obj\":\"o\",\"user\":\"u\",\"privs\":[]}]garbage", true, "garbage"},
      {"[]", true, ""},
      {"{} []", false, " []"},
      {"[1] x", false, " x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    std::istringstream stream(c.doc);
    PrivilegeMap map;
    EXPECT_EQ(c.ok, AuthzDataJsonParser::Load(stream, map));
    // good() is also false once the end of the stream has been hit. For "[]" with nothing behind
    // it, this means that the load took the closing bracket and did not try to look at a next
    // character.
    EXPECT_TRUE(stream.good());
    // This iterator reads the buffer directly and does not skip blanks, so the space in " [1]" is
    // still there to compare.
    const std::string rest(std::istreambuf_iterator<char>(stream), {});
    EXPECT_EQ(c.rest, rest);
  }

  // A stream that is not good reads as empty, and is not read.
  std::istringstream bad("[]");
  // Sets only the state; the text "[]" is still in the buffer, so a load that ignored the state
  // would succeed.
  bad.setstate(std::ios_base::failbit);
  PrivilegeMap map;
  std::list<BaseMessage> messages;
  EXPECT_FALSE(AuthzDataJsonParser::Load(bad, map, messages));
  EXPECT_THAT(Texts(messages), ElementsAre("Failed to parse json"));
  // Needed before the check, because peek() on a stream that is not good returns end of file
  // without looking at the buffer.
  bad.clear();
  EXPECT_EQ('[', bad.peek());
}

TEST(AuthzDataJsonParserTest, HelpersNeverAssertOnOtherValues) {
  rapidjson::Document document;
  // Both lookups have a choice here: "s" occurs twice, and the name with the NUL stands ahead of
  // the real "a".
  document.Parse(R"({"n":1,"s":"x","s":"second","a\u0000":2,"a":[1]})");
  ASSERT_FALSE(document.HasParseError());

  const auto first = Zeto::Authz::FindMember(document, "s");
  // Must stop the test on failure, since the end iterator has no value to read in the next line.
  ASSERT_NE(document.MemberEnd(), first);
  EXPECT_EQ("x", Zeto::Authz::GetString(first->value));
  EXPECT_TRUE(Zeto::Authz::FindMember(document, "a")->value.IsInt());  // "a\u0000" is "a"
  EXPECT_EQ(document.MemberEnd(), Zeto::Authz::FindMember(document, "missing"));
  // The helper answers with an empty text for a number, where the GetString of rapidjson itself
  // asserts that the value is a string.
  EXPECT_EQ("", Zeto::Authz::GetString(document["n"]));

  // Entry-level readers called on a value that is not an object report the
  // member as missing.
  std::list<BaseMessage> messages;
  std::string out = "untouched";
  Privileges privileges;
  // document["a"] is the lookup of rapidjson, which also compares the length of the name. It
  // therefore passes over the name with the NUL and yields the array [1], where FindMember above
  // returned the 2.
  EXPECT_FALSE(Zeto::Authz::ParseObject(document["a"], "obj", out, messages));
  EXPECT_FALSE(
      Zeto::Authz::ParsePrivs(document["n"], "privs", std::back_inserter(privileges), messages));
  PrivilegeMap map;
  EXPECT_FALSE(Zeto::Authz::ParseAuthzObject(document["s"], map, messages));
  // The document is an object, so the list reader refuses it as a whole before any entry is read.
  EXPECT_FALSE(Zeto::Authz::ParseList(document, map, messages));
  EXPECT_THAT(map, IsEmpty());
  EXPECT_EQ("untouched", out);
  // Four calls give one message each, in call order. ParseAuthzObject reports only the missing
  // member; the message with the item number does not come from it, as it is given a single value
  // and no position.
  EXPECT_THAT(Texts(messages),
              ElementsAre("Element: (obj) is not found", "Element: (privs) is not found",
                          "Element: (obj) is not found", "Element: Root object is not an array"));
}

}  // namespace
