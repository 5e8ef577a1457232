// SPDX-License-Identifier: Apache-2.0
#include "authz/visit_value_visitor.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/list_values.h"
#include "messages/base_message.h"
#include "small_stack.h"
#include "test_values.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Data::DataValuePtr;
using namespace TestValues;

// Drives AuthzInfo::VisitValueVisitor over hand-built inputs and compares what it delivers to its
// callback and what it reports. Walk makes one walker for one path, lets the input accept it and
// collects deliveries and messages as text; Check repeats this for a table of paths. The fixture
// offers one input with many kinds of container, while the later tests build small ones for
// elements lacking the path, odd map keys, nulls and deep nesting. The messages in the tables
// share the prefix defined here, so a row spells out only the reason.
const std::string kErr = "Error occurred while extracting arguments: ";

// Deliveries and messages are each kept in order, but in separate lists, so how the two interleave
// is not recorded.
struct WalkResult {
  std::vector<std::string> delivered;  // text forms, in delivery order
  std::vector<std::string> messages;   // default texts
};

WalkResult Walk(const DataValuePtr& input, const std::string& path) {
  WalkResult result;
  std::list<Zeto::BaseMessage> messages;
  // The callback turns each value into text at once. Strings therefore appear with their quotes,
  // which tells the string "3" from the integer 3.
  AuthzInfo::VisitValueVisitor walker(
      path, [&result](const DataValuePtr& value) { result.delivered.push_back(value->ToString()); },
      messages);
  input->AcceptVisitor(walker);
  // Read only after the walk has ended, since the walker adds to this list on the way. Every
  // message, in whichever test, must carry the one id and a single argument.
  for (const Zeto::BaseMessage& message : messages) {
    EXPECT_EQ("zeto.authz.error.extract.args", message.id);
    EXPECT_EQ(1u, message.args.size());
    result.messages.push_back(message.defaultMessage);
  }
  return result;
}

// Both lists are compared exactly and in order. An empty messages list therefore demands silence;
// it does not mean that messages are ignored.
struct Case {
  std::string path;
  std::vector<std::string> delivered;
  std::vector<std::string> messages;
};

void Check(const DataValuePtr& input, const std::vector<Case>& cases) {
  // Each path gets its own walker and message list, so nothing carries over from one row to the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    const WalkResult walk = Walk(input, c.path);
    EXPECT_EQ(c.delivered, walk.delivered);
    EXPECT_EQ(c.messages, walk.messages);
  }
}

// The input of a charge operation, with every kind of container.
class VisitValueVisitorTest : public ::testing::Test {
 protected:
  // The members are initialised in the order they are declared, and input is built from the ones
  // above it, so it has to stay last. Keeping the parts as members lets a test take the expected
  // text from the part itself.
  DataValuePtr payment = Struct({{"account", Str("acct-7")}, {"count", Int(3)}});
  DataValuePtr items = List({Struct({{"id", Str("i1")}}), Struct({{"id", Str("i2")}})});
  DataValuePtr names = Strings({"n1", "n2"});
  DataValuePtr failure = Error({{"code", Str("E1")}});
  DataValuePtr input = Struct({
      {"payment", payment},
      {"items", items},
      {"names", names},
      {"counts", Zeto::Data::ListValueLong::GetInstance({1, 2})},
      // a map carried as a structure whose fields are its keys
      {"tags", Struct({{"red", Struct({{"owner", Str("o-r")}})},
                       {"blue", Struct({{"owner", Str("o-b")}})}})},
      // a map carried as a list of entry structures
      {"entries", List({Struct({{"key", Str("k1")}, {"value", Struct({{"owner", Str("o1")}})}}),
                        Struct({{"key", Str("k2")}, {"value", Struct({{"owner", Str("o2")}})}})})},
      {"filter", Unset()},
      {"wrapped", Opt(Struct({{"id", Str("w1")}}))},
      {"nested", List({List({Str("x1"), Opt(Str("x2"))}), Unset(), Strings({"x3"})})},
      {"deep", List({List({Struct({{"id", Str("d1")}}), Opt(Struct({{"id", Str("d2")}}))}), Unset(),
                     List({}), Opt(Opt(List({Struct({{"id", Str("d3")}})})))})},
      {"failure", failure},
  });
};

TEST_F(VisitValueVisitorTest, FollowsFieldsAndSeparators) {
  // A missing structure field is reported by name, while a path that runs on past a primitive ends
  // without delivery or message. Two dots in a row count as one, but three leave an empty name
  // that is looked up and fails.
  Check(input, {
                   {"", {input->ToString()}, {}},  // the whole input
                   {"payment.account", {"\"acct-7\""}, {}},
                   {"payment..account", {"\"acct-7\""}, {}},  // empty segment skipped
                   {"payment.", {payment->ToString()}, {}},
                   {"payment", {payment->ToString()}, {}},
                   {"payment.count", {"3"}, {}},  // any kind is delivered
                   {"payment.count.x", {}, {}},   // a primitive takes no path
                   {"payment.account.x", {}, {}},
                   {"payment.missing", {}, {kErr + "Field 'missing' not found."}},
                   {"missing.account", {}, {kErr + "Field 'missing' not found."}},
                   {"payment...account", {}, {kErr + "Field '' not found."}},
                   {"sp#ec", {}, {kErr + "Field 'sp' not found."}},  // a name ends at "#"
               });
}

TEST_F(VisitValueVisitorTest, ListsAndOptionalsTakeNoSegment) {
  // The rest of the path applies to each element or to the optional's content. For "deep.id", d1
  // sits directly in an inner list, d2 behind an optional and d3 behind two optionals and a list;
  // the unset optional and the empty list add neither a delivery nor a message. A path that ends
  // at a list delivers the list once, not element by element.
  Check(input,
        {
            {"items", {items->ToString()}, {}},
            {"items.id", {"\"i1\"", "\"i2\""}, {}},
            {"names", {names->ToString()}, {}},
            {"names.x", {}, {}},  // typed list elements take no path
            {"counts.x", {}, {}},
            {"nested",
             {List({List({Str("x1"), Opt(Str("x2"))}), Unset(), Strings({"x3"})})->ToString()},
             {}},
            {"deep.id", {"\"d1\"", "\"d2\"", "\"d3\""}, {}},
            {"filter", {}, {}},  // an optional without value reaches nothing
            {"filter.id", {}, {}},
            {"wrapped.id", {"\"w1\""}, {}},
            {"wrapped", {"s{id: \"w1\"}"}, {}},  // unwrapped before delivery
        });
}

TEST_F(VisitValueVisitorTest, ErrorValuesAreEnteredByFieldWithoutReports) {
  Check(input, {
                   {"failure", {failure->ToString()}, {}},
                   {"failure.code", {"\"E1\""}, {}},
                   {"failure.missing", {}, {}},  // unlike a structure: no message
                   {"failure.#key", {}, {}},     // no map markers in error values
               });
}

TEST_F(VisitValueVisitorTest, MapsInBothForms) {
  // The tag is matched as a prefix: "#valueowner" is "#value" followed by the path "owner". Any
  // structure can be read as a map, so "payment#key" gives its field names. In the list form each
  // entry is walked by itself, which is why a missing field is reported twice for the two entries.
  Check(input, {
                   {"tags.#key", {"\"blue\"", "\"red\""}, {}},  // ascending key order
                   {"tags#key", {"\"blue\"", "\"red\""}, {}},
                   {"tags.#value.owner", {"\"o-b\"", "\"o-r\""}, {}},
                   {"tags.#valueowner", {"\"o-b\"", "\"o-r\""}, {}},  // no "." needed
                   {"tags.#keyx", {}, {}},  // "#key" then "x", which a string cannot take
                   {"tags.#other", {}, {kErr + "Unsupported tag for map"}},
                   {"tags.#", {}, {kErr + "Unsupported tag for map"}},
                   {"payment#key", {"\"account\"", "\"count\""}, {}},
                   {"entries.#key", {"\"k1\"", "\"k2\""}, {}},
                   {"entries.#value.owner", {"\"o1\"", "\"o2\""}, {}},
                   {"entries.#value.missing",
                    {},
                    {kErr + "Field 'missing' not found.", kErr + "Field 'missing' not found."}},
               });
}

// A caller must not be able to hide later elements behind one that lacks the
// path: every one of them carries an object to check.
TEST(VisitValueVisitorMendTest, EveryListElementIsWalked) {
  // Elements one and four lack "id" and each give a message; the others deliver i2, 5 and i5. The
  // failures stand at the start and in the middle, so stopping at either would lose deliveries.
  const DataValuePtr input =
      Struct({{"items", List({Struct({{"other", Str("x")}}), Struct({{"id", Str("i2")}}),
                              Struct({{"id", Int(5)}, {"name", Str("n")}}), Struct({}),
                              Struct({{"id", Str("i5")}})})}});
  Check(input, {{"items.id",
                 {"\"i2\"", "5", "\"i5\""},
                 {kErr + "Field 'id' not found.", kErr + "Field 'id' not found."}}});
}

TEST(VisitValueVisitorMendTest, EveryListElementIsWalkedInNestedLists) {
  // The empty structure comes first in the first inner list. Neither its neighbour a2 nor b1 in
  // the next list may be lost because of it.
  const DataValuePtr input =
      Struct({{"groups", List({List({Struct({}), Struct({{"id", Str("a2")}})}),
                               List({Struct({{"id", Str("b1")}})})})}});
  Check(input, {{"groups.id", {"\"a2\"", "\"b1\""}, {kErr + "Field 'id' not found."}}});
}

TEST(VisitValueVisitorMendTest, EveryMapEntryIsWalked) {
  // Only "a" gives a message. The unset optional under "c" is passed over in silence, and "b" and
  // "d" are delivered.
  const DataValuePtr input = Struct({{"tags", Struct({{"a", Struct({})},
                                                      {"b", Struct({{"owner", Str("o-b")}})},
                                                      {"c", Unset()},
                                                      {"d", Struct({{"owner", Str("o-d")}})}})}});
  Check(input,
        {{"tags.#value.owner", {"\"o-b\"", "\"o-d\""}, {kErr + "Field 'owner' not found."}}});
}

// A map whose keys include "key" or "value" is still a map: every entry is
// reached, not just the one with that name.
TEST(VisitValueVisitorMendTest, MapEntryIsRecognisedByItsShape) {
  const DataValuePtr owner = Struct({{"owner", Str("o-k")}});
  // Two fields, one of them named "key", but no "value": this is a map with the keys "blue" and
  // "key", not one entry.
  const DataValuePtr withKey =
      Struct({{"tags", Struct({{"blue", Struct({{"owner", Str("o-b")}})}, {"key", owner}})}});
  Check(withKey, {
                     {"tags.#key", {"\"blue\"", "\"key\""}, {}},
                     {"tags.#value.owner", {"\"o-b\"", "\"o-k\""}, {}},
                 });
  const DataValuePtr withValue =
      Struct({{"tags", Struct({{"value", owner}, {"zed", Struct({{"owner", Str("o-z")}})}})}});
  Check(withValue, {
                       {"tags.#key", {"\"value\"", "\"zed\""}, {}},
                       {"tags.#value.owner", {"\"o-k\"", "\"o-z\""}, {}},
                   });
  // Having both names is not enough either. The third field makes this a map of three, and all
  // three values come out in key order.
  const DataValuePtr threeFields =
      Struct({{"tags", Struct({{"key", Str("k")}, {"value", Str("v")}, {"x", Str("y")}})}});
  Check(threeFields, {{"tags.#value", {"\"k\"", "\"v\"", "\"y\""}, {}}});
  // Exactly `key` and `value`: one entry.
  const DataValuePtr entry = Struct({{"tags", Struct({{"key", Str("k")}, {"value", owner}})}});
  // Read as a map, "#key" would give the names "key" and "value". Read as one entry it gives the
  // content of the field "key", which is "k", and "#value" follows only the field "value".
  Check(entry, {
                   {"tags.#key", {"\"k\""}, {}},
                   {"tags.#value.owner", {"\"o-k\""}, {}},
               });
}

TEST(VisitValueVisitorEdgeTest, NullValuesReachNothingAndDoNotCrash) {
  auto withNull = Zeto::Data::StructValue::GetInstance("s");
  withNull->SetField("gone", nullptr);
  withNull->SetField("items", List({nullptr, Struct({{"id", Str("i2")}})}));
  withNull->SetField("tags", Struct({{"a", nullptr}, {"b", Str("v")}}));
  // A null field counts as missing and is reported, while a null list element or map value is
  // skipped without a message. The key "a" is still delivered, because the key exists even though
  // its value is null.
  Check(withNull, {
                      {"gone", {}, {kErr + "Field 'gone' not found."}},
                      {"gone.x", {}, {kErr + "Field 'gone' not found."}},
                      {"items.id", {"\"i2\""}, {}},
                      {"tags.#value", {"\"v\""}, {}},
                      {"tags.#key", {"\"a\"", "\"b\""}, {}},
                  });
  // Error values stay silent here too, where a structure with the same null field gives a message.
  auto error = Zeto::Data::ErrorValue::GetInstance("e");
  error->SetField("gone", nullptr);
  Check(error, {{"gone", {}, {}}});
}

TEST(VisitValueVisitorEdgeTest, ResolvedTellsWhetherEveryBranchReachedSomething) {
  const DataValuePtr input = Struct({{"items", List({Struct({{"id", Str("i1")}}), Struct({})})},
                                     {"filter", Unset()},
                                     {"noTags", Struct({})},
                                     {"tags", Struct({{"t1", Str("v1")}})}});
  // One failing branch is enough for false: "items.id" delivers i1, yet the second item lacks the
  // field. An unset optional counts as resolved although nothing is delivered, whereas a map tag
  // on an empty structure does not.
  const struct {
    const char* path;
    bool resolved;
  } cases[] = {
      {"filter.id", true},    {"items.id", false},      {"items", true},
      {"missing", false},     {"tags.#key", true},      {"tags.#value", true},
      {"noTags.#key", false}, {"noTags.#value", false}, {"noTags#key", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::list<Zeto::BaseMessage> messages;
    AuthzInfo::VisitValueVisitor walker(
        c.path, [](const DataValuePtr&) {}, messages);
    // The answer describes a finished walk, so IsResolved is asked only after the input has
    // accepted the walker.
    input->AcceptVisitor(walker);
    EXPECT_EQ(c.resolved, walker.IsResolved());
  }
}

// Lists and optionals nested far deeper than a recursive walk could follow on
// a small stack.
TEST(VisitValueVisitorEdgeTest, DeepNestingNeedsNoDeepStack) {
  DataValuePtr nested = Struct({{"id", Str("bottom")}});
  // Even steps wrap in a list and odd ones in an optional, which gives 2500 of each around the
  // structure.
  for (int i = 0; i < 5000; ++i) nested = i % 2 == 0 ? List({nested}) : Opt(nested);
  const DataValuePtr input = Struct({{"deep", nested}});
  WalkResult walk;
  // The path ends at the leaf, so Walk turns only "bottom" into text; the path "deep" would make
  // it print the nested lists as well. The check is fatal because walk is filled in only by the
  // call that runs on the small stack.
  ASSERT_TRUE(RunOnSmallStack([&] { walk = Walk(input, "deep.id"); }));
  EXPECT_EQ(std::vector<std::string>({"\"bottom\""}), walk.delivered);
  EXPECT_TRUE(walk.messages.empty());
}

}  // namespace
