// SPDX-License-Identifier: Apache-2.0
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/activation.h"
#include "framework/async_api_result_cb.h"
#include "framework/method_identifier.h"
#include "framework/method_result.h"
#include "framework/primitive_values.h"

namespace {

using Zeto::Core::ActivationHelpers;
using Zeto::Core::AsyncActivation;
using Zeto::Core::AuthenticationData;

// Checks the small types that accompany a call: the identifier that joins interface and method
// into an operation id, the helper that reads the user name from an activation, and the callback
// that receives a result. The tests share no state.
TEST(MethodIdentifierTest, OperationIdIsInterfaceDotMethod) {
  const Zeto::Core::MethodIdentifier method("shop.orders.Billing", "charge");
  EXPECT_EQ("shop.orders.Billing", method.GetInterfaceName());
  EXPECT_EQ("charge", method.GetMethodName());
  EXPECT_EQ("shop.orders.Billing.charge", method.ToString());
}

// Goes through the three cases in turn: no activation at all, an activation without authentication
// data, and one with it. The first two must both give an empty name instead of failing.
TEST(ActivationHelpersTest, ExtractUsernameIsEmptyWithoutAuthenticationData) {
  EXPECT_EQ("", ActivationHelpers::ExtractUsername(nullptr));
  const auto anonymous = std::make_shared<AsyncActivation>();
  EXPECT_EQ("", ActivationHelpers::ExtractUsername(anonymous));
  const auto known = std::make_shared<AsyncActivation>();
  known->authnData = std::make_shared<const AuthenticationData>(AuthenticationData{"u1", "basic"});
  EXPECT_EQ("u1", ActivationHelpers::ExtractUsername(known));
}

// Any callable of the callback's signature converts; copies call the same
// callable, and an empty callback reports itself as such.
TEST(AsyncApiResultCbTest, CallableConvertsAndCopiesCallIt) {
  // The lambda captures these by reference, so a call through any copy of the callback shows up
  // here.
  int calls = 0;
  std::shared_ptr<const Zeto::Core::MethodResult> seen;
  const Zeto::Core::AsyncApiResultCb callback =
      [&](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
          const Zeto::Progress& progress,
          const Zeto::Core::AsyncApiResultCb::Continuation& continuation) {
        ++calls;
        seen = result;
        EXPECT_EQ(1, progress.current);
        EXPECT_FALSE(continuation);
      };
  const Zeto::Core::AsyncApiResultCb copy = callback;
  const auto result =
      Zeto::Core::MethodResult::GetOutputInstance(Zeto::Data::VoidValue::GetInstance());
  // The empty braces build an empty continuation, which the lambda expects to test as false.
  copy(result, Zeto::Progress{0, 1, 1}, {});
  EXPECT_EQ(1, calls);
  // Compares the pointers, so the callable must have received the same result object, not an equal
  // one.
  EXPECT_EQ(result, seen);
  EXPECT_TRUE(static_cast<bool>(copy));
  EXPECT_FALSE(static_cast<bool>(Zeto::Core::AsyncApiResultCb()));
}

}  // namespace
