// SPDX-License-Identifier: Apache-2.0
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_info.h"
#include "framework/list_values.h"
#include "framework/method_identifier.h"
#include "framework/primitive_values.h"
#include "messages/base_message.h"
#include "small_stack.h"
#include "test_values.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::MethodParamsPrivilege;
using Zeto::Authz::PrivilegeList;
using Zeto::Data::DataValuePtr;
using namespace TestValues;

// Start of the default text of each extraction message; the message's single argument follows it.
// Extract checks that split.
const std::string kErr = "Error occurred while extracting arguments: ";
const std::string kOperation = "shop.orders.Billing.create";

// Builds a new list on each call, so two calls with equal names still differ by pointer. The
// record test relies on that to tell a shared list from a copy.
PrivilegeList Privileges(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

// What one extraction gave. The flag and the messages are separate answers: a missing field leaves
// ok true with a message, while an empty list makes it false with none, so tests check both.
struct Extraction {
  bool ok = false;
  std::vector<MethodCollectionPrivilege> records;
  std::vector<std::string> objects;   // objectId of each record
  std::vector<std::string> messages;  // default texts
};

// Runs the extraction for the given paths, each requiring privilege "P:" +
// its path.
Extraction Extract(const DataValuePtr& input, const std::vector<std::string>& paths) {
  auto params = std::make_shared<std::vector<MethodParamsPrivilege>>();
  for (const std::string& path : paths) {
    params->emplace_back(path, kOperation, Privileges({"P:" + path}));
  }
  Extraction result;
  std::list<Zeto::BaseMessage> messages;
  // A false return does not mean empty output: records already passed to the inserter stay, so
  // result.records can hold entries of a failed run.
  result.ok =
      AuthzInfo::ExtractFromArguments(params, input, std::back_inserter(result.records), messages);
  for (const MethodCollectionPrivilege& record : result.records) {
    result.objects.push_back(record.objectId);
  }
  for (const Zeto::BaseMessage& message : messages) {
    // Checked on every call, so the tests need only compare default texts. These are EXPECTs
    // because an ASSERT returns without a value, which a function returning Extraction cannot do.
    EXPECT_EQ("zeto.authz.error.extract.args", message.id);
    EXPECT_EQ(1u, message.args.size());
    EXPECT_EQ(kErr + message.args.front(), message.defaultMessage);
    result.messages.push_back(message.defaultMessage);
  }
  return result;
}

// An input with `value` at payment.x.
DataValuePtr AtPaymentX(const DataValuePtr& value) {
  // With the path "create.payment.x" the walk drops "create", steps into payment and arrives at
  // `value`.
  return Struct({{"payment", Struct({{"x", value}})}});
}

TEST(ExtractFromArgumentsTest, RefusesEveryKindThatCannotNameAnObject) {
  // Each text names the kind of the value that is refused, not of what wraps it: Opt(Int(1))
  // reports IntegerValue, and so does an integer inside an optional list inside a list.
  const struct {
    DataValuePtr value;
    const char* text;
  } cases[] = {
      {Zeto::Data::VoidValue::GetInstance(), "VoidValue not supported"},
      {Int(7), "IntegerValue not supported"},
      {Zeto::Data::DoubleValue::GetInstance(1.5), "DoubleValue not supported"},
      {Zeto::Data::BooleanValue::GetInstance(true), "BooleanValue not supported"},
      {Zeto::Data::BlobValue::GetInstance("\x01\x02"), "BlobValue not supported"},
      {Zeto::Data::SecretValue::GetInstance("hunter2"), "SecretValue not supported"},
      {Error({{"code", Str("E")}}), "ErrorValue not supported"},
      {Struct({{"id", Str("i")}}), "StructValue not supported"},
      {Zeto::Data::ListValueBool::GetInstance({true}), "ListValueBool not supported"},
      {Zeto::Data::ListValueLong::GetInstance({1}), "ListValueLong not supported"},
      {Zeto::Data::ListValueDouble::GetInstance({1.0}), "ListValueDouble not supported"},
      {Zeto::Data::ListValueBlob::GetInstance({"b"}), "ListValueBlob not supported"},
      {Zeto::Data::ListValueSecret::GetInstance({"hunter2"}), "ListValueSecret not supported"},
      {List({Str("a"), Int(1), Str("c")}), "IntegerValue not supported"},  // stops there
      {Opt(Int(1)), "IntegerValue not supported"},
      {List({Opt(List({Int(1)}))}), "IntegerValue not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value->ToString());
    const Extraction result = Extract(AtPaymentX(c.value), {"create.payment.x"});
    EXPECT_FALSE(result.ok);
    // Exactly one message per row. The secret rows also show that the text gives the kind and not
    // the content.
    EXPECT_EQ(std::vector<std::string>({kErr + c.text}), result.messages);
    EXPECT_LE(result.records.size(), 1u);  // at most the "a" before the refused element
  }
}

TEST(ExtractFromArgumentsTest, TakesEveryStringItReaches) {
  // Nested values are flattened in order: the five-element list gives a, b, c, d, e, its unset
  // optional adding nothing. A list holding only an unset optional passes without records, unlike
  // a list with no elements, which fails.
  const struct {
    DataValuePtr value;
    std::vector<std::string> objects;
  } cases[] = {
      {Str("acct-7"), {"acct-7"}},
      {Strings({"a", "b", "c"}), {"a", "b", "c"}},
      {List({Str("a"), Opt(Str("b")), Unset(), Strings({"c", "d"}), List({Str("e")})}),
       {"a", "b", "c", "d", "e"}},
      {Opt(Str("a")), {"a"}},  // the walk unwraps it
      {Unset(), {}},           // nothing is required
      {List({Unset()}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value->ToString());
    const Extraction result = Extract(AtPaymentX(c.value), {"create.payment.x"});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(c.objects, result.objects);
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(ExtractFromArgumentsTest, RecordCarriesTheParamRecordsOperationPathAndList) {
  auto params = std::make_shared<std::vector<MethodParamsPrivilege>>();
  const PrivilegeList privileges = Privileges({"Account.Use"});
  params->emplace_back("create.payment.account", kOperation, privileges);
  std::vector<MethodCollectionPrivilege> out;
  std::list<Zeto::BaseMessage> messages;
  ASSERT_TRUE(AuthzInfo::ExtractFromArguments(
      params, Struct({{"payment", Struct({{"account", Str("acct-7")}})}}), std::back_inserter(out),
      messages));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("acct-7", out[0].objectId);
  EXPECT_EQ(kOperation, out[0].method);
  EXPECT_EQ("create.payment.account", out[0].path);
  EXPECT_EQ(privileges.get(), out[0].privileges.get());  // shared, not copied
  EXPECT_TRUE(messages.empty());
}

TEST(ExtractFromArgumentsTest, EmptyListsFailWithoutMessage) {
  // One empty list is enough to fail the call, be it next to "a" or inside an optional. The false
  // return is the only sign, so success must not be judged by the messages.
  for (const DataValuePtr& empty :
       {Strings({}), List({}), List({Str("a"), List({})}), List({Opt(Strings({}))})}) {
    SCOPED_TRACE(empty->ToString());
    const Extraction result = Extract(AtPaymentX(empty), {"create.payment.x"});
    EXPECT_FALSE(result.ok);
    EXPECT_LE(result.records.size(), 1u);  // at most the "a" before the empty list
    EXPECT_TRUE(result.messages.empty());
  }
}

TEST(ExtractFromArgumentsTest, PathWithoutAnythingAfterTheMethodNameFails) {
  const DataValuePtr input =
      Struct({{"id", Str("a\"b")}, {"pw", Zeto::Data::SecretValue::GetInstance("hunter2")}});
  // Three shapes with nothing to walk: a dot with no segment after it, a method name without a
  // dot, and an empty path.
  for (const char* path : {"create.", "create", ""}) {
    SCOPED_TRACE(path);
    // "create.id" would deliver a string if it were walked, so empty records prove that the bad
    // path ended the run.
    const Extraction result = Extract(input, {path, "create.id"});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.records.empty());  // the next path is not walked
    EXPECT_EQ(
        std::vector<std::string>(
            {kErr + "Invalid input - there is no methodName in DataValue: " + input->ToString()}),
        result.messages);
    // The message carries the whole input as text, so the secret stays hidden only if ToString()
    // masks it.
    EXPECT_EQ(std::string::npos, result.messages.front().find("hunter2"));
  }
}

TEST(ExtractFromArgumentsTest, PathsThatReachNothingDoNotFail) {
  const DataValuePtr input =
      Struct({{"payment", Struct({{"count", Int(1)}})}, {"filter", Unset()}});
  // Two kinds of dead end, both returning true. An unset optional or a step below an integer says
  // nothing; a field missing from a struct or an unsupported tag leaves a message.
  const struct {
    const char* path;
    std::vector<std::string> messages;
  } cases[] = {
      {"create.filter.id", {}},
      {"create.payment.count.x", {}},
      {"create.payment.missing", {kErr + "Field 'missing' not found."}},
      {"create.payment.#other", {kErr + "Unsupported tag for map"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Extraction result = Extract(input, {c.path});
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(c.messages, result.messages);
  }
  EXPECT_TRUE(Extract(input, {}).ok);
  std::vector<MethodCollectionPrivilege> out;
  std::list<Zeto::BaseMessage> messages;
  EXPECT_TRUE(
      AuthzInfo::ExtractFromArguments(std::make_shared<std::vector<MethodParamsPrivilege>>(), input,
                                      std::back_inserter(out), messages));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(messages.empty());
}

TEST(ExtractFromArgumentsTest, ARefusedValueFailsAfterTheRestOfItsPath) {
  const DataValuePtr input =
      Struct({{"items", List({Struct({{"id", Int(1)}}), Struct({{"id", Str("i2")}})})},
              {"payment", Struct({{"account", Str("acct-7")}})}});
  const Extraction result = Extract(input, {"create.items.id", "create.payment.account"});
  EXPECT_FALSE(result.ok);
  // The string after the refused integer still yields its record; the
  // second path is not walked.
  EXPECT_EQ(std::vector<std::string>({"i2"}), result.objects);
  EXPECT_EQ(std::vector<std::string>({kErr + "IntegerValue not supported"}), result.messages);
}

// A first item without `id` must not spare the later items from the check.
TEST(ExtractFromArgumentsTest, EveryItemIsCheckedEvenAfterOneWithoutThePath) {
  // The first item has only a name. The walk reports its missing id and goes on to the other two;
  // "decoy" must not appear, since only id was asked for.
  const DataValuePtr input =
      Struct({{"items", List({Struct({{"name", Str("decoy")}}), Struct({{"id", Str("i2")}}),
                              Struct({{"id", Str("i3")}})})}});
  const Extraction result = Extract(input, {"create.items.id"});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(std::vector<std::string>({"i2", "i3"}), result.objects);
  EXPECT_EQ(std::vector<std::string>({kErr + "Field 'id' not found."}), result.messages);
}

// A map key named "key" must not spare the other entries from the check.
TEST(ExtractFromArgumentsTest, EveryMapEntryIsCheckedWhenAKeyIsNamedKey) {
  // The struct plays the map here. "#value" delivers the content of each entry and "#key" its
  // name, so the entry named "key" must give "o-k" in one walk and "key" in the other.
  const DataValuePtr input =
      Struct({{"tags", Struct({{"blue", Str("o-b")}, {"key", Str("o-k")}, {"red", Str("o-r")}})}});
  const Extraction values = Extract(input, {"create.tags.#value"});
  EXPECT_TRUE(values.ok);
  EXPECT_EQ(std::vector<std::string>({"o-b", "o-k", "o-r"}), values.objects);
  const Extraction keys = Extract(input, {"create.tags.#key"});
  EXPECT_TRUE(keys.ok);
  EXPECT_EQ(std::vector<std::string>({"blue", "key", "red"}), keys.objects);
}

// Lists and optionals nested far deeper than a recursive collection could
// follow on a small stack.
TEST(ExtractFromArgumentsTest, DeepNestingNeedsNoDeepStack) {
  DataValuePtr nested = Str("bottom");
  // Even i wraps the value in a two-element list, odd i in an optional, giving 5000 levels. The
  // 2500 lists each add one "s", and with "bottom" that makes the 2501 objects expected below.
  for (int i = 0; i < 5000; ++i) nested = i % 2 == 0 ? List({nested, Str("s")}) : Opt(nested);
  const DataValuePtr input = Struct({{"deep", nested}});
  Extraction result;
  // Only the extraction runs on the small stack; the nested input is built and destroyed outside
  // it.
  ASSERT_TRUE(RunOnSmallStack([&] { result = Extract(input, {"create.deep"}); }));
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(2501u, result.objects.size());
  EXPECT_EQ("bottom", result.objects.front());
}

// The operation's own requirement comes first, then the arguments' in
// ascending path order and delivery order.
TEST(ExtractFromArgumentsTest, RequirementsOfAWholeCallInOrder) {
  AuthzInfo info;
  Zeto::Authz::Package package;
  package.name = "shop.orders";
  auto& method = package.methods["shop.orders.Billing.charge"];
  method.privileges = Privileges({"Billing.Charge"});
  // Added first yet expected last: the order comes from the path text, where "charge.items.id"
  // sorts before "charge.payment.account", not from insertion.
  method.paramPrivileges["charge.payment.account"] = Privileges({"Account.Use"});
  method.paramPrivileges["charge.items.id"] = Privileges({"Item.Sell"});
  // push_back copies the package, so the changes made through `method`, which refers into the
  // local one, have to come before it.
  info.packages.push_back(package);

  const DataValuePtr input =
      Struct({{"payment", Struct({{"account", Str("acct-7")}})},
              {"items", List({Struct({{"id", Str("i1")}}), Struct({{"id", Str("i2")}})})}});
  std::vector<MethodCollectionPrivilege> out;
  std::list<Zeto::BaseMessage> messages;
  // Writes the operation's own requirement to `out` and returns those for the arguments.
  // ExtractFromArguments then appends to the same vector, so the order of the two calls sets the
  // order of the records.
  const auto params = info.GetMethodPrivilegeSpec(
      std::make_shared<const Zeto::Core::MethodIdentifier>("shop.orders.Billing", "charge"),
      std::back_inserter(out));
  ASSERT_TRUE(AuthzInfo::ExtractFromArguments(params, input, std::back_inserter(out), messages));
  std::vector<std::string> records;
  for (const auto& record : out) {
    // The operation's own record has the operation as its object and an empty path, hence the two
    // spaces after "charge" in the expected text.
    records.push_back(record.objectId + " " + record.path + " " + record.privileges->front());
  }
  EXPECT_EQ(std::vector<std::string>(
                {"shop.orders.Billing.charge  Billing.Charge", "i1 charge.items.id Item.Sell",
                 "i2 charge.items.id Item.Sell", "acct-7 charge.payment.account Account.Use"}),
            records);
  EXPECT_TRUE(messages.empty());
}

TEST(ExtractFromArgumentsTest, RemoveMethodNameIgnoresTheMethodSegment) {
  const DataValuePtr input = Struct({{"id", Str("i1")}});
  std::vector<std::string> delivered;
  std::list<Zeto::BaseMessage> messages;
  // The first segment is dropped, whatever it says. The quotes in the expected text come from
  // ToString(), not from the walk.
  EXPECT_TRUE(AuthzInfo::RemoveMethodNameAndVisitValueByPath(
      "anything.id", input,
      [&delivered](const DataValuePtr& value) { delivered.push_back(value->ToString()); },
      messages));
  EXPECT_EQ(std::vector<std::string>({"\"i1\""}), delivered);
  // True whatever the walk found; what it met is only a message.
  EXPECT_TRUE(AuthzInfo::RemoveMethodNameAndVisitValueByPath(
      "anything.missing", input, [](const DataValuePtr&) {}, messages));
  // Both walks share the list, so a count of 1 also shows that the first walk added nothing.
  EXPECT_EQ(1u, messages.size());
}

}  // namespace
