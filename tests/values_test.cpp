// SPDX-License-Identifier: Apache-2.0
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/native_to_value_adapter.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/value_visitor.h"
#include "messages/base_message.h"

namespace {

using namespace Zeto::Data;  // NOLINT(google-build-using-namespace): the kinds under test

// Exercises the value classes through their public calls: text forms, field replacement, casts,
// visitor dispatch, and the adapter that turns native objects into values. Three tests are tables
// of values with expected results, run in one loop that names the row with SCOPED_TRACE. The
// adapter tests hand Adapt a native pointer, a first step and an output slot, then inspect the
// slot and the list of problems. A last test reads the default locale that the adapter tests also
// pass in. Struct sets its fields in the order given, so of two fields with one name the later
// stays.
std::shared_ptr<StructValue> Struct(const std::string& name,
                                    std::vector<std::pair<std::string, DataValuePtr>> fields) {
  auto value = StructValue::GetInstance(name);
  for (auto& field : fields) value->SetField(field.first, field.second);
  return value;
}

TEST(ValuesTest, TextForms) {
  // The text form is for people and cannot be read back: a null element, a null field and an unset
  // optional all print as null, and a set optional prints only its content. Fields sort by byte
  // value, so "B" (0x42) comes before "a" (0x61), whatever order they were set in.
  const struct {
    const char* name;
    DataValuePtr value;
    std::string text;
  } cases[] = {
      {"void", VoidValue::GetInstance(), "void"},
      {"integer", IntegerValue::GetInstance(-42), "-42"},
      {"double", DoubleValue::GetInstance(1.5), "1.5"},
      {"boolean", BooleanValue::GetInstance(true), "true"},
      {"string quoted and escaped", StringValue::GetInstance("a\"b\\c\n"), R"("a\"b\\c\n")"},
      {"string control character", StringValue::GetInstance(std::string("x\x01", 2)),
       R"("x\u0001")"},
      {"blob shows only its size", BlobValue::GetInstance("pw1"), "<blob 3 bytes>"},
      {"optional unset", OptionalValue::GetInstance(), "null"},
      {"optional set", OptionalValue::GetInstance(IntegerValue::GetInstance(3)), "3"},
      {"generic list",
       ListValue::GetInstance(
           {IntegerValue::GetInstance(1), StringValue::GetInstance("x"), nullptr}),
       R"([1, "x", null])"},
      {"empty list", ListValue::GetInstance(), "[]"},
      {"list of booleans", ListValueBool::GetInstance({true, false}), "[true, false]"},
      {"list of longs", ListValueLong::GetInstance({1, -2}), "[1, -2]"},
      {"list of doubles", ListValueDouble::GetInstance({0.25}), "[0.25]"},
      {"list of blobs", ListValueBlob::GetInstance({"ab", ""}), "[<blob 2 bytes>, <blob 0 bytes>]"},
      {"list of strings", ListValueString::GetInstance({"a", "b"}), R"(["a", "b"])"},
      {"structure, fields in byte order",
       Struct("s", {{"b", IntegerValue::GetInstance(2)},
                    {"B", IntegerValue::GetInstance(1)},
                    {"a", nullptr}}),
       "s{B: 1, a: null, b: 2}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.value->ToString());
  }
}

// A secret's content never reaches a text form, however deep it sits.
TEST(ValuesTest, SecretNeverShowsInAnyTextForm) {
  // Each row below is built from this one text, so a single search finds a leak at any depth.
  const std::string secret = "hunter2";
  const auto plain = SecretValue::GetInstance(secret);
  auto error = ErrorValue::GetInstance("e");
  error->SetField("password", plain);
  // Lists, optionals, structures and errors print their parts through the parts' own text forms,
  // so the masking has to hold in each container. The typed list of secrets holds plain strings
  // rather than SecretValue objects and must mask them itself.
  const struct {
    const char* name;
    DataValuePtr value;
    std::string text;
  } cases[] = {
      {"secret", plain, "<secret>"},
      {"list of secrets", ListValueSecret::GetInstance({secret, "other"}), "[<secret>, <secret>]"},
      {"in an optional", OptionalValue::GetInstance(plain), "<secret>"},
      {"in a list", ListValue::GetInstance({plain}), "[<secret>]"},
      {"in a structure",
       Struct("login", {{"user", StringValue::GetInstance("u1")}, {"password", plain}}),
       R"(login{password: <secret>, user: "u1"})"},
      {"in an error", error, "e{password: <secret>}"},
      {"deep",
       ListValue::GetInstance({OptionalValue::GetInstance(Struct(
           "outer",
           {{"inner", Struct("inner", {{"keys", ListValueSecret::GetInstance({secret})}})}}))}),
       "[outer{inner: inner{keys: [<secret>]}}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.value->ToString());
    // Separate from the comparison above: it still fails if someone updates an expected text to
    // one that contains the secret.
    EXPECT_EQ(std::string::npos, c.value->ToString().find(secret));
  }
  EXPECT_EQ(secret, plain->GetValue()) << "the content itself stays readable";
}

TEST(ValuesTest, CompoundFieldsAreSetReplacedAndLookedUp) {
  auto value = StructValue::GetInstance("s");
  value->SetField("a", IntegerValue::GetInstance(1));
  // Kept in a variable because the lookup below compares shared pointers, that is addresses.
  // Another IntegerValue holding 2 would not pass.
  const auto replacement = IntegerValue::GetInstance(2);
  value->SetField("a", replacement);
  // The second SetField on "a" replaces the first value; the count would be 2 if it were appended.
  EXPECT_EQ(1u, value->GetFields().size());
  EXPECT_EQ(replacement, value->GetField("a"));
  // Names are case-sensitive, and an unknown name gives null instead of throwing, so callers have
  // to test the result.
  EXPECT_EQ(nullptr, value->GetField("A"));
  EXPECT_EQ(nullptr, value->GetField("missing"));
}

TEST(ValuesTest, CastSharesOwnershipOrGivesNull) {
  // The source points to a const value, yet the cast hands back a pointer to a non-const
  // ErrorValue: constness does not survive cast.
  const std::shared_ptr<const DataValue> error = ErrorValue::GetInstance("e");
  const std::shared_ptr<ErrorValue> asError = error->cast<ErrorValue>();
  ASSERT_TRUE(asError);
  EXPECT_EQ(error.get(), asError.get());
  // Equal addresses do not prove shared ownership. If neither pointer orders before the other,
  // both use one control block; with two blocks the value would be deleted twice.
  EXPECT_FALSE(error.owner_before(asError) || asError.owner_before(error)) << "same owner";

  // The cast goes by the class of the value. A structure also named "e" is still no ErrorValue and
  // gives null.
  EXPECT_EQ(nullptr, StructValue::GetInstance("e")->cast<ErrorValue>());
  EXPECT_EQ(nullptr, IntegerValue::GetInstance(1)->cast<ListValue>());
  // A typed list reports the list type but is no generic list.
  EXPECT_EQ(nullptr, ListValueString::GetInstance({"a"})->cast<ListValue>());
  // The counterpart of the line above: a real generic list does cast, so the null there comes from
  // the typed list's class.
  EXPECT_TRUE(ListValue::GetInstance()->cast<ListValue>());

  // The cast needs an owning shared pointer to share from. An owned VoidValue would give null for
  // ErrorValue, but this one lives on the stack, so the missing owner surfaces as an exception
  // instead.
  VoidValue loose;  // not owned by any shared pointer
  EXPECT_THROW(loose.cast<ErrorValue>(), std::bad_weak_ptr);
}

// Names the operation that was called and checks that it received the
// visited value itself.
class RecordingVisitor : public ValueVisitor {
 public:
  // Keeps a plain pointer without owning it, so the caller has to hold the value while the visitor
  // is in use. The dispatch test does so through its table row.
  explicit RecordingVisitor(const DataValue* expected) : expected_(expected) {}
  // A list and not a single name, so that a value calling two operations, or the same one twice,
  // is noticed.
  std::vector<std::string> called;

// The recorded name is made from the method name itself, so the two cannot drift apart. The
// override keyword stops compilation when a signature no longer matches the one in ValueVisitor.
#define RECORD(Op, Kind) \
  void Op(const std::shared_ptr<const Kind>& value) override { Record(#Op, value.get()); }
  // Each operation recorded here has its row in the table of the dispatch test. A new line here
  // needs a new row there, or its dispatch goes unchecked.
  RECORD(VisitVoid, VoidValue)
  RECORD(VisitInteger, IntegerValue)
  RECORD(VisitDouble, DoubleValue)
  RECORD(VisitBoolean, BooleanValue)
  RECORD(VisitBlob, BlobValue)
  RECORD(VisitString, StringValue)
  RECORD(VisitSecret, SecretValue)
  RECORD(VisitError, ErrorValue)
  RECORD(VisitOptional, OptionalValue)
  RECORD(VisitList, ListValue)
  RECORD(VisitListBool, ListValueBool)
  RECORD(VisitListLong, ListValueLong)
  RECORD(VisitListDouble, ListValueDouble)
  RECORD(VisitListBlob, ListValueBlob)
  RECORD(VisitListString, ListValueString)
  RECORD(VisitListSecret, ListValueSecret)
  RECORD(VisitStruct, StructValue)
#undef RECORD

 private:
  void Record(const char* op, const DataValue* value) {
    // A non-fatal check, so the operation is recorded even for a wrong value and the failure
    // output shows both facts.
    EXPECT_EQ(expected_, value) << op << " received another value";
    called.push_back(op);
  }
  // Only compared by address, which tells the visited value from an equal copy.
  const DataValue* expected_;
};

TEST(ValuesTest, EveryKindDispatchesToItsVisitorOperationAndReportsItsType) {
  // The generic list and the six typed lists all report DataType::List. GetType alone cannot tell
  // them apart; the visitor operation can.
  const struct {
    DataValuePtr value;
    const char* operation;
    DataType type;
  } cases[] = {
      {VoidValue::GetInstance(), "VisitVoid", DataType::Void},
      {IntegerValue::GetInstance(1), "VisitInteger", DataType::Integer},
      {DoubleValue::GetInstance(1), "VisitDouble", DataType::Double},
      {BooleanValue::GetInstance(false), "VisitBoolean", DataType::Boolean},
      {BlobValue::GetInstance("b"), "VisitBlob", DataType::Blob},
      {StringValue::GetInstance("s"), "VisitString", DataType::String},
      {SecretValue::GetInstance("s"), "VisitSecret", DataType::Secret},
      {ErrorValue::GetInstance("e"), "VisitError", DataType::Error},
      {OptionalValue::GetInstance(), "VisitOptional", DataType::Optional},
      {ListValue::GetInstance(), "VisitList", DataType::List},
      {ListValueBool::GetInstance({}), "VisitListBool", DataType::List},
      {ListValueLong::GetInstance({}), "VisitListLong", DataType::List},
      {ListValueDouble::GetInstance({}), "VisitListDouble", DataType::List},
      {ListValueBlob::GetInstance({}), "VisitListBlob", DataType::List},
      {ListValueString::GetInstance({}), "VisitListString", DataType::List},
      {ListValueSecret::GetInstance({}), "VisitListSecret", DataType::List},
      {StructValue::GetInstance("s"), "VisitStruct", DataType::Struct},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // A new visitor for each row starts with an empty record and expects that row's address.
    RecordingVisitor visitor(c.value.get());
    c.value->AcceptVisitor(visitor);
    // Comparing the whole vector demands exactly one call: none, two or a wrong one all fail.
    EXPECT_EQ(std::vector<std::string>{c.operation}, visitor.called);
    EXPECT_EQ(c.type, c.value->GetType());
  }
  // The type codes are the framework's numbers.
  EXPECT_EQ(6, static_cast<int>(DataType::Error));
  EXPECT_EQ(8, static_cast<int>(DataType::List));
}

// --- the native-to-value adapter -------------------------------------------------

std::string Field(const DataValuePtr& message, const char* name) {
  // Wrong shapes come back as marker texts rather than as a null pointer to follow, so a failed
  // comparison shows which step went wrong.
  const auto value = std::dynamic_pointer_cast<const StructValue>(message);
  if (!value) return "<not a structure>";
  // An absent field and a field that is not a string end the same way, because casting a null
  // pointer gives null again.
  const auto text = std::dynamic_pointer_cast<const StringValue>(value->GetField(name));
  return text ? text->GetValue() : "<missing>";
}

// Builds the localizer from a default Localizer and a default LocaleSpec, the same default whose
// languages and time zone are checked at the end.
Zeto::L10n::RequestLocalizer Localizer() {
  return Zeto::L10n::RequestLocalizer(std::make_shared<const Zeto::L10n::Localizer>(),
                                      std::make_shared<const Zeto::L10n::LocaleSpec>());
}

TEST(NativeToValueAdapterTest, AdaptsAMessageListThroughTheQueue) {
  // One message with an argument and one without, so both a filled and an empty argument list are
  // adapted.
  const std::list<Zeto::BaseMessage> messages = {
      Zeto::BaseMessage("id.one", "One x", {"x"}),
      Zeto::BaseMessage("id.two", "Two", {}),
  };
  DataValuePtr value;
  std::list<Zeto::BaseMessage> problems;
  // The first step is chosen for the list, and its template arguments repeat the element and
  // container types of messages. Change them together with the declaration above.
  ASSERT_TRUE(NativeToValueAdapter::Adapt(
      &messages,
      &NativeToValueAdapter::ListBeginMethod<Zeto::BaseMessage, std::list<Zeto::BaseMessage>, 1>,
      &value, problems, Localizer()));
  EXPECT_TRUE(problems.empty());
  const auto list = std::dynamic_pointer_cast<const ListValue>(value);
  ASSERT_TRUE(list);
  // Fatal, because the lines below index elements 0 and 1.
  ASSERT_EQ(2u, list->GetElements().size());
  EXPECT_EQ("id.one", Field(list->GetElements()[0], "id"));
  EXPECT_EQ("One x", Field(list->GetElements()[0], "default_message"));
  EXPECT_EQ("id.two", Field(list->GetElements()[1], "id"));
  // Compares the whole structure in one go, which also covers its name and the args field that the
  // single lookups above leave out.
  EXPECT_EQ(
      R"(com.brenex.zeto.std.localizable_message{args: ["x"], default_message: "One x", id: "id.one"})",
      list->GetElements()[0]->ToString());
}

bool FailingStep(Zeto::NativeConstPtr, DataValuePtr*, Deque&,
                 std::list<Zeto::BaseMessage>& problems) {
  // The added problem is also the trace that the step ran; the slot is left untouched.
  problems.push_back(Zeto::BaseMessage("test.failed", "failed", {}));
  return false;
}

// A failing step, a queued entry without a step, or missing arguments make
// Adapt report failure instead of crashing; the other entries still run.
TEST(NativeToValueAdapterTest, ReportsFailureWithoutCrashing) {
  const Zeto::BaseMessage message("id", "text", {});
  DataValuePtr value;
  std::list<Zeto::BaseMessage> problems;
  // Three calls, each lacking one thing: the native object, the step, the output slot.
  EXPECT_FALSE(NativeToValueAdapter::Adapt(nullptr, &FailingStep, &value, problems, Localizer()));
  EXPECT_FALSE(NativeToValueAdapter::Adapt(&message, nullptr, &value, problems, Localizer()));
  EXPECT_FALSE(NativeToValueAdapter::Adapt(&message, &FailingStep, nullptr, problems, Localizer()));
  // FailingStep adds a problem whenever it runs, so an empty list proves that it was not reached
  // in any of the three calls.
  EXPECT_TRUE(problems.empty());

  // With all arguments present the step does run, and its problem reaches the caller's list along
  // with the failure.
  EXPECT_FALSE(NativeToValueAdapter::Adapt(&message, &FailingStep, &value, problems, Localizer()));
  EXPECT_EQ(1u, problems.size());

  DataValuePtr first;
  DataValuePtr second;
  // The lambda captures nothing, so it learns of both output slots through the native pointer
  // alone. The cast inside must name the exact type of slots below.
  const auto queueing = [](Zeto::NativeConstPtr native, DataValuePtr*, Deque& queue,
                           std::list<Zeto::BaseMessage>&) {
    const auto& slots = *static_cast<const std::pair<DataValuePtr*, DataValuePtr*>*>(native);
    // The entry without a step goes in first. Only in this order does a filled second slot show
    // that the queue went on after the bad entry.
    queue.push_back(BasicAdaptEntry{native, nullptr, slots.first});
    queue.push_back(BasicAdaptEntry{
        native,
        [](Zeto::NativeConstPtr, DataValuePtr* slot, Deque&, std::list<Zeto::BaseMessage>&) {
          *slot = VoidValue::GetInstance();
          return true;
        },
        slots.second});
    // The first step itself succeeds, so the failure Adapt returns can only stem from the queued
    // entry without a step.
    return true;
  };
  const std::pair<DataValuePtr*, DataValuePtr*> slots{&first, &second};
  // The later entry succeeds, but that does not clear the failure already noted.
  EXPECT_FALSE(NativeToValueAdapter::Adapt(&slots, queueing, &value, problems, Localizer()));
  EXPECT_EQ(nullptr, first);
  EXPECT_TRUE(second) << "entries after a bad one still run";
}

TEST(LocalizationTest, DefaultLocaleIsEnglishThenCInUtc) {
  const Zeto::L10n::LocaleSpec locale;
  // Both error codes are checked first: true would mean that a default preference could not be
  // built.
  EXPECT_FALSE(locale.languageError);
  EXPECT_FALSE(locale.fallbackError);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces. The next line has a single element and needs none.
  EXPECT_EQ((Zeto::L10n::LanguagePreference{"en_US", "en"}), locale.languages);
  EXPECT_EQ(Zeto::L10n::LanguagePreference{"C"}, locale.fallbackLanguages);
  EXPECT_EQ("Etc/UTC", locale.timezone.GetName());

  std::error_code error;
  // A failure is told twice, by the empty preference returned and by the code set through the
  // reference, and not by an exception.
  EXPECT_TRUE(Zeto::L10n::LocaleHelpers::MakeLanguagePreference("", error).empty());
  EXPECT_EQ(std::make_error_code(std::errc::invalid_argument), error);
}

}  // namespace
