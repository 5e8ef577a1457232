// SPDX-License-Identifier: Apache-2.0
#include "framework/error_factory.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "error_reader.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/method_result.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/std_errors.h"
#include "messages/message.h"

namespace Errors = Com::Brenex::Zeto::Std::Errors;
using Zeto::BaseMessage;
using Zeto::Data::ErrorFactory;
using Zeto::Data::ErrorValue;
using Zeto::Data::ListValue;
using Zeto::Data::StructValue;

// A standard error whose adapter step always fails, to show that GetError
// still gives a complete value.
struct FailingError : Errors::Error {
  static constexpr const char* kValueName = "test.errors.failing";
  // Set in the constructor because GetError<FailingError>(messages) is handed only messages: the
  // expected 99 has to come from the type itself.
  FailingError() { error_type = 99; }
};

namespace Zeto {
namespace Data {
namespace {
// Fails without touching the value pointer or the deque, and leaves a message of its own behind.
// The tests compare the error's messages with exactly kThreeTexts, so "test.adapt.failed" turning
// up in the error would fail them.
bool FailingStep(NativeConstPtr, std::shared_ptr<const DataValue>*, Deque&,
                 std::list<BaseMessage>& messages) {
  messages.push_back(BaseMessage("test.adapt.failed", "adapter failed", {}));
  return false;
}
}  // namespace

// C++ wants an explicit specialization declared before the first use that would instantiate the
// template for that type, so this has to stay above the tests that call GetError with a
// FailingError.
template <>
struct NativeToValueAdapter::AdaptMethod<FailingError> {
  static AdaptStep Get(const FailingError&) { return &FailingStep; }
};
}  // namespace Data
}  // namespace Zeto

namespace {

using AuthzMessage = Zeto::Message<Zeto::Authz::AuthzTag>;

using TestSupport::DataIsUnset;
using TestSupport::ErrorMessages;
using TestSupport::ErrorType;
using TestSupport::MessageTexts;
using TestSupport::StringField;

// One message without an argument and two with one, so both shapes go through the factory.
// kThreeTexts lists the same messages in the same order; change the two together.
const std::list<BaseMessage> kThree = {
    AuthzMessage("zeto.authz.error.no.user"),
    AuthzMessage("zeto.authz.error.extract.args", std::string("Field 'iban' not found.")),
    AuthzMessage("zeto.authentication.metadata.required",
                 std::string("shop.orders.Billing.charge")),
};
// An argument is expected twice: filled into the default text and again by itself in the args.
// Vectors are compared element by element, so order counts too.
const std::vector<MessageTexts> kThreeTexts = {
    {"zeto.authz.error.no.user", "No username in authn data", {}},
    {"zeto.authz.error.extract.args",
     "Error occurred while extracting arguments: Field 'iban' not found.",
     {"Field 'iban' not found."}},
    {"zeto.authentication.metadata.required",
     "Missing required authentication metadata for operation shop.orders.Billing.charge",
     {"shop.orders.Billing.charge"}},
};

TEST(ErrorFactoryTest, MessagesBecomeTheMessagesFieldOfEitherError) {
  // Each error type is tried with no message and with three; its name, its number and the unset
  // data must be the same in both rows.
  const struct {
    const char* name;
    std::shared_ptr<ErrorValue> error;
    const char* valueName;
    int64_t errorType;
    std::vector<MessageTexts> messages;
  } cases[] = {
      {"unauthorized, none",
       ErrorFactory::GetError<Errors::Unauthorized>({}),
       "com.brenex.zeto.std.errors.unauthorized",
       21,
       {}},
      {"unauthorized, three", ErrorFactory::GetError<Errors::Unauthorized>(kThree),
       "com.brenex.zeto.std.errors.unauthorized", 21, kThreeTexts},
      {"not found, none",
       ErrorFactory::GetError<Errors::OperationNotFound>({}),
       "com.brenex.zeto.std.errors.operation_not_found",
       13,
       {}},
      {"not found, three", ErrorFactory::GetError<Errors::OperationNotFound>(kThree),
       "com.brenex.zeto.std.errors.operation_not_found", 13, kThreeTexts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.error);
    EXPECT_EQ(Zeto::Data::DataType::Error, c.error->GetType());
    EXPECT_EQ(c.valueName, c.error->GetName());
    EXPECT_EQ(c.errorType, ErrorType(c.error));
    EXPECT_TRUE(DataIsUnset(c.error));
    // For the rows without messages the expected vector is empty, while ErrorMessages gives a
    // marker entry when the field is not a list. So a match proves that "messages" is there as an
    // empty list.
    EXPECT_EQ(c.messages, ErrorMessages(c.error));
    // "messages", "error_type" and "data" have each been read above, so a count of 3 means that
    // the value holds nothing else.
    EXPECT_EQ(3u, c.error->GetFields().size()) << c.error->ToString();
  }
}

TEST(ErrorFactoryTest, NativeErrorKeepsItsOwnMessagesAndData) {
  Errors::Unauthorized native;
  native.messages = kThree;
  native.data = Zeto::Data::StringValue::GetInstance("detail");
  const std::shared_ptr<ErrorValue> error = ErrorFactory::GetError(native);
  ASSERT_TRUE(error);
  EXPECT_EQ(21, ErrorType(error));
  EXPECT_EQ(kThreeTexts, ErrorMessages(error));
  const auto data =
      std::dynamic_pointer_cast<const Zeto::Data::OptionalValue>(error->GetField("data"));
  ASSERT_TRUE(data && data->IsSet());
  // Compares pointers: the optional must hold the very object put into native.data, not an equal
  // one.
  EXPECT_EQ(native.data, data->GetValue());
}

// Should the adapter fail for a standard error, the value is built directly:
// a refusal never turns into a null error.
TEST(ErrorFactoryTest, FailingAdapterStillGivesTheWholeError) {
  const std::shared_ptr<ErrorValue> error = ErrorFactory::GetError<FailingError>(kThree);
  ASSERT_TRUE(error);
  EXPECT_EQ("test.errors.failing", error->GetName());
  EXPECT_EQ(99, ErrorType(error));
  EXPECT_TRUE(DataIsUnset(error));
  EXPECT_EQ(kThreeTexts, ErrorMessages(error));

  // The overload that takes a filled error object has to recover from the failed step as well.
  FailingError native;
  native.messages = kThree;
  const std::shared_ptr<ErrorValue> direct = ErrorFactory::GetError(native);
  ASSERT_TRUE(direct);
  EXPECT_EQ(kThreeTexts, ErrorMessages(direct));
}

TEST(ErrorFactoryTest, CastMessagesGivesAListOfKindOneInOrder) {
  const std::shared_ptr<const ListValue> empty = ErrorFactory::CastMessages({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->GetElements().empty());

  const std::shared_ptr<const ListValue> list = ErrorFactory::CastMessages(kThree);
  ASSERT_TRUE(list);
  EXPECT_EQ(1, list->GetListKind());
  ASSERT_EQ(3u, list->GetElements().size());
  // ErrorMessages reads only from an error value, so the list is put into a bare one under the
  // field name it looks for.
  const auto error = ErrorValue::GetInstance("e");
  error->SetField("messages", list);
  EXPECT_EQ(kThreeTexts, ErrorMessages(error));
}

// Many messages make the list grow well past any small reservation; every
// element slot must still be filled.
TEST(ErrorFactoryTest, CastMessagesFillsEverySlotOfALongList) {
  std::list<BaseMessage> many;
  for (int i = 0; i < 1000; ++i) {
    many.push_back(AuthzMessage("zeto.authz.json.parse.item", std::to_string(i)));
  }
  const std::shared_ptr<const ListValue> list = ErrorFactory::CastMessages(many);
  ASSERT_TRUE(list);
  ASSERT_EQ(1000u, list->GetElements().size());
  for (std::size_t i = 0; i < list->GetElements().size(); ++i) {
    // A slot left null is caught here too, since casting a null pointer gives null again.
    const auto message = std::dynamic_pointer_cast<const StructValue>(list->GetElements()[i]);
    ASSERT_TRUE(message) << i;
    // Message i was built with the argument i, so this checks order as well: slot 42 must read
    // "Failed to parse item (42)".
    EXPECT_EQ("Failed to parse item (" + std::to_string(i) + ")",
              StringField(*message, "default_message"));
  }
}

TEST(MethodResultTest, ErrorInstanceHasTheErrorAndNoOutput) {
  const std::shared_ptr<const ErrorValue> error = ErrorFactory::GetError<Errors::Unauthorized>({});
  const auto result = Zeto::Core::MethodResult::GetErrorInstance(error);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->IsError());
  EXPECT_EQ(nullptr, result->GetOutput());
  EXPECT_EQ(error, result->GetError());

  // The mirror case: the output is set and the error getter gives null.
  const auto output = Zeto::Data::IntegerValue::GetInstance(7);
  const auto ok = Zeto::Core::MethodResult::GetOutputInstance(output);
  EXPECT_FALSE(ok->IsError());
  EXPECT_EQ(output, ok->GetOutput());
  EXPECT_EQ(nullptr, ok->GetError());
}

}  // namespace
