// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/require_user_authz.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/generate_unauthorized.h"
#include "authz/filter/require_user_config.h"
#include "error_reader.h"
#include "fakes.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"

namespace {

using namespace TestSupport;
using Zeto::Authz::Filter::GenerateUnauthorized;
using Zeto::Authz::Filter::RequireUserAuthz;
using Zeto::Authz::Filter::RequireUserConfig;
using Zeto::Core::MethodIdentifier;

// Runs the user-required filter against fakes and checks which of two ways each call takes. A
// forwarded call reaches the next provider inside Invoke and is answered there and then; a refused
// one leaves a job with the executor, and its reply comes when that job runs. The tests therefore
// count forwards in next->Calls() and refusals in jobs.size(), and read a refusal's reply after
// jobs.RunAll(). The refusal job is also tested by itself at the end, without a filter.
const char kBilling[] = "shop.orders.Billing";
// The digit before the colon is the level the line was logged at. No separator stands between the
// isAuth value and reqAuth, and the comparison is on the exact text.
const char kForwardLine1[] = "1:Authz userReq matches. isAuth: 1reqAuth: 1";

class RequireUserAuthzTest : public ::testing::Test {
 protected:
  std::shared_ptr<RequireUserAuthz> MakeFilter(RequireUserConfig config,
                                               std::shared_ptr<Zeto::Log::Logger> log) {
    // The filter gets its own reference to whatever next holds at this moment, so a test that
    // swaps next or logger must do it before calling MakeFilter.
    return std::make_shared<RequireUserAuthz>(
        jobs.Executor(), std::make_shared<RequireUserConfig>(config), next, std::move(log));
  }
  std::shared_ptr<RequireUserAuthz> MakeFilter(RequireUserConfig config) {
    return MakeFilter(std::move(config), logger);
  }
  // Calls `method` of `interfaceName` for `user`; null: an unauthenticated caller.
  void Call(RequireUserAuthz& filter, const std::string& interfaceName, const std::string& method,
            const char* user) {
    filter.Invoke(std::make_shared<const MethodIdentifier>(interfaceName, method), input,
                  ActivationFor(user), replies.Callback());
  }

  JobQueue jobs;
  std::shared_ptr<NextProvider> next = std::make_shared<NextProvider>();
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
  ResultCatcher replies;
  std::shared_ptr<const Zeto::Data::DataValue> input = Zeto::Data::StringValue::GetInstance("in");
};

// Every row of the decision table, with what reaches the next provider, the
// executor and the log.
TEST_F(RequireUserAuthzTest, DecisionTableAndLogLines) {
  const std::string invoked = "0:Authz::Invoke method: shop.orders.Billing.charge";
  const std::string refusedLine = "3:No user for when one is required isAuth: 0reqAuth: 1";
  // The rows fix the precedence: the required set beats the exempt set, and either beats the
  // default. An anonymous caller in both sets is refused although the default is false; an exempt
  // one is forwarded although the default is true. An authenticated caller is forwarded in each
  // row, and reqAuth in the log still shows what was decided about the interface.
  const struct {
    const char* name;
    bool authenticated;
    bool inRequired;
    bool inExempt;
    bool requiredByDefault;
    bool forwarded;
    std::string decisionLine;
  } cases[] = {
      {"authenticated, required", true, true, false, false, true, kForwardLine1},
      {"authenticated, exempt", true, false, true, true, true,
       "1:Authz userReq matches. isAuth: 1reqAuth: 0"},
      {"authenticated, default required", true, false, false, true, true, kForwardLine1},
      {"anonymous, required", false, true, false, false, false, refusedLine},
      {"anonymous, in both sets", false, true, true, false, false, refusedLine},
      {"anonymous, exempt, default required", false, false, true, true, true,
       "1:Authz userReq matches. isAuth: 0reqAuth: 0"},
      {"anonymous, neither, default required", false, false, false, true, false, refusedLine},
      {"anonymous, neither, default not required", false, false, false, false, true,
       "1:Authz userReq matches. isAuth: 0reqAuth: 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequireUserConfig config;
    // Unrelated entries keep both sets non-empty, so a row with false in a column tests a lookup
    // that misses, not an empty set.
    config.required = {"other.Service"};
    config.exempt = {"other.Exempt"};
    if (c.inRequired) config.required.insert(kBilling);
    if (c.inExempt) config.exempt.insert(kBilling);
    config.requiredByDefault = c.requiredByDefault;
    // Fresh fakes for each row, made before MakeFilter copies the pointers, so the counts and
    // lines below belong to this row alone.
    next = std::make_shared<NextProvider>();
    logger = std::make_shared<RecordingLogger>();
    const auto filter = MakeFilter(config);

    Call(*filter, kBilling, "charge", c.authenticated ? "u1" : nullptr);

    EXPECT_EQ(c.forwarded ? 1u : 0u, next->Calls().size());
    EXPECT_EQ(c.forwarded ? 0u : 1u, jobs.size());
    EXPECT_EQ((std::vector<std::string>{invoked, c.decisionLine}), logger->Lines());
    // The queue is not replaced per row, so a refusal's job is run here. Left in place, the job of
    // "anonymous, required" would make the next row count 2 jobs instead of 1.
    jobs.RunAll();
  }
}

TEST_F(RequireUserAuthzTest, ForwardsTheFourArgumentsUnchanged) {
  const auto filter = MakeFilter(RequireUserConfig{{}, {}, false});
  const auto method = std::make_shared<const MethodIdentifier>(kBilling, "charge");
  const auto activation = ActivationFor("u1");
  filter->Invoke(method, input, activation, replies.Callback());

  const auto calls = next->Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(method, calls[0].method);
  EXPECT_EQ(input, calls[0].input);
  EXPECT_EQ(activation, calls[0].activation);
  // The forwarded callback is the caller's: the provider's answer, and any
  // further answer through it, reaches the caller.
  ASSERT_EQ(1u, replies.Replies().size());
  EXPECT_EQ("done", Describe(replies.Replies()[0].result));
  // Uses the callback the provider recorded once more, to show that it leads to the caller's
  // catcher: the replies go from 1 to 2.
  calls[0].resultCb(Zeto::Core::MethodResult::GetOutputInstance(input), Zeto::Progress{0, 1, 1},
                    {});
  ASSERT_EQ(2u, replies.Replies().size());
  ASSERT_TRUE(replies.Replies()[1].result);
  EXPECT_EQ(input, replies.Replies()[1].result->GetOutput());
}

// The sets hold interface names, matched exactly: every method of a listed
// interface gets the same decision, and an operation id or another case does
// not match.
TEST_F(RequireUserAuthzTest, LooksUpTheInterfaceNameExactly) {
  RequireUserConfig config;
  config.required = {kBilling, "shop.orders.Refunds.issue", "Shop.Orders.Audit"};
  // With this default a name that is not found means forwarding, so a forwarded anonymous call
  // proves the lookup missed.
  config.requiredByDefault = false;
  const auto filter = MakeFilter(config);

  Call(*filter, kBilling, "charge", nullptr);
  Call(*filter, kBilling, "refund", nullptr);
  EXPECT_EQ(2u, jobs.size());
  EXPECT_TRUE(next->Calls().empty());

  // Interface and method joined give shop.orders.Refunds.issue, which is listed, yet the interface
  // alone is what is looked up, so this is forwarded.
  Call(*filter, "shop.orders.Refunds", "issue", nullptr);
  Call(*filter, "shop.orders.Audit", "read", nullptr);
  // The reverse trap: the joined text equals the listed interface shop.orders.Billing, but the
  // interface here is shop.orders.
  Call(*filter, "shop.orders", "Billing", nullptr);
  EXPECT_EQ(3u, next->Calls().size());
  EXPECT_EQ(2u, jobs.size());
}

// The refusal is an Unauthorized error with an empty "messages" list, sent
// with the final progress and an empty continuation, only when the executor
// runs the job; the job needs nothing from the filter.
TEST_F(RequireUserAuthzTest, RefusalIsUnauthorizedWithoutMessages) {
  auto filter = MakeFilter(RequireUserConfig{{kBilling}, {}, false});
  Call(*filter, kBilling, "charge", nullptr);
  // The test gives up its filter while the job still waits, so the job must own the reply callback
  // itself.
  filter.reset();
  EXPECT_TRUE(replies.Replies().empty());

  jobs.RunAll();
  const auto all = replies.Replies();
  ASSERT_EQ(1u, all.size());
  const Reply& reply = all[0];
  ASSERT_TRUE(reply.result);
  EXPECT_TRUE(reply.result->IsError());
  EXPECT_EQ(nullptr, reply.result->GetOutput());
  const std::shared_ptr<const Zeto::Data::ErrorValue> error = reply.result->GetError();
  ASSERT_TRUE(error);
  EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized", error->GetName());
  EXPECT_EQ(21, ErrorType(error));
  // An empty list of messages, not a null field (which reads as a marker).
  EXPECT_EQ(std::vector<MessageTexts>{}, ErrorMessages(error));
  EXPECT_TRUE(DataIsUnset(error));
  EXPECT_EQ(0, reply.progress.minimum);
  EXPECT_EQ(1, reply.progress.maximum);
  EXPECT_EQ(1, reply.progress.current);
  EXPECT_TRUE(reply.continuationEmpty);
}

TEST_F(RequireUserAuthzTest, NullLoggerDecidesTheSameAndLogsNothing) {
  const auto filter = MakeFilter(RequireUserConfig{{kBilling}, {}, false}, nullptr);
  Call(*filter, kBilling, "charge", nullptr);
  Call(*filter, kBilling, "charge", "u1");
  Call(*filter, "shop.orders.Other", "read", nullptr);
  EXPECT_EQ(1u, jobs.size());
  EXPECT_EQ(2u, next->Calls().size());
  EXPECT_TRUE(logger->Lines().empty());
}

TEST_F(RequireUserAuthzTest, LoggerThatDeclinesLowLevelsGetsOnlyTheRefusal) {
  // Level 3 is the lowest this logger takes, so the lines at levels 0 and 1 are declined and the
  // forwarded call leaves no trace.
  const auto quiet = std::make_shared<RecordingLogger>(3);
  const auto filter = MakeFilter(RequireUserConfig{{kBilling}, {}, false}, quiet);
  Call(*filter, kBilling, "charge", "u1");
  Call(*filter, kBilling, "charge", nullptr);
  EXPECT_EQ(std::vector<std::string>{"3:No user for when one is required isAuth: 0reqAuth: 1"},
            quiet->Lines());
}

// A missing activation tells nothing about the caller: it counts as
// unauthenticated instead of being dereferenced.
TEST_F(RequireUserAuthzTest, NullActivationIsUnauthenticated) {
  const auto filter = MakeFilter(RequireUserConfig{{kBilling}, {}, false});
  filter->Invoke(std::make_shared<const MethodIdentifier>(kBilling, "charge"), input, nullptr,
                 replies.Callback());
  EXPECT_TRUE(next->Calls().empty());
  jobs.RunAll();
  ASSERT_EQ(1u, replies.Replies().size());
  ASSERT_TRUE(replies.Replies()[0].result);
  EXPECT_EQ(21, ErrorType(replies.Replies()[0].result->GetError()));
}

// A default-made Executor is an empty std::function, and calling one throws
// std::bad_function_call. Building the filter and forwarding do not call it, so the exception
// comes only when a call is refused.
TEST_F(RequireUserAuthzTest, EmptyExecutorMakesARefusalThrow) {
  const auto filter = std::make_shared<RequireUserAuthz>(
      RequireUserAuthz::Executor(),
      std::make_shared<RequireUserConfig>(RequireUserConfig{{kBilling}, {}, false}), next, logger);
  EXPECT_THROW(Call(*filter, kBilling, "charge", nullptr), std::bad_function_call);
  EXPECT_NO_THROW(Call(*filter, kBilling, "charge", "u1"));
  EXPECT_EQ(1u, next->Calls().size());
}

TEST_F(RequireUserAuthzTest, ToStringNamesTheFilter) {
  const std::shared_ptr<Zeto::Core::AsyncApiProvider> filter = MakeFilter(RequireUserConfig{});
  EXPECT_EQ("AsyncAuthzFilter", filter->ToString());
}

TEST(GenerateUnauthorizedTest, IsAJobThatRepliesOnce) {
  ResultCatcher replies;
  // std::function needs a copyable callable, and the executor's jobs have that type. Copying must
  // not reply, and running the copy replies once through the shared catcher.
  const std::function<void()> job = GenerateUnauthorized{replies.Callback()};
  std::function<void()> copy = job;
  copy();
  ASSERT_EQ(1u, replies.Replies().size());
  EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized", Describe(replies.Replies()[0].result));
}

}  // namespace
