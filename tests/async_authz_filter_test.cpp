// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/async_authz_filter.h"

#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/privilege_check_completion.h"
#include "filter_fakes.h"
#include "framework/error_factory.h"
#include "framework/std_errors.h"
#include "shop_model.h"
#include "test_values.h"

namespace {

using namespace FilterFakes;
using ShopModel::Charge;
using ShopModel::MakeModel;
using ShopModel::Privs;
using TestValues::Int;
using TestValues::Str;
using TestValues::Strings;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::PrivilegeCheckCompletion;
using Zeto::Core::MethodIdentifier;
using Zeto::Data::DataValuePtr;

std::shared_ptr<const MethodIdentifier> Id(const char* interfaceName, const char* methodName) {
  return std::make_shared<const MethodIdentifier>(interfaceName, methodName);
}

const char kNotFound[] = "com.brenex.zeto.std.errors.operation_not_found";
const char kUnauthorized[] = "com.brenex.zeto.std.errors.unauthorized";

struct Requirement {
  std::string objectId;
  std::vector<std::string> privileges;
  bool operator==(const Requirement& other) const {
    return objectId == other.objectId && privileges == other.privileges;
  }
};
std::ostream& operator<<(std::ostream& out, const Requirement& r) {
  out << r.objectId << ":";
  for (const std::string& p : r.privileges) out << p << ";";
  return out;
}
std::vector<Requirement> Requirements(const std::vector<MethodCollectionPrivilege>& records) {
  std::vector<Requirement> result;
  for (const auto& record : records) result.push_back({record.objectId, *record.privileges});
  return result;
}

class AsyncAuthzFilterTest : public ::testing::Test {
 protected:
  std::shared_ptr<AsyncAuthzFilter> MakeFilter(bool withLogger) {
    return std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, MakeModel(), checker,
                                              withLogger ? logger : nullptr);
  }

  JobQueue jobs;
  std::shared_ptr<AnsweringProvider> next = std::make_shared<AnsweringProvider>();
  std::shared_ptr<FakeChecker> checker = std::make_shared<FakeChecker>();
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

TEST_F(AsyncAuthzFilterTest, ToStringNamesTheFullFilter) {
  EXPECT_EQ("AsyncFullAuthzFilter", MakeFilter(false)->ToString());
}

// Every outcome of Invoke, with and without a logger. The filter is dropped
// before its jobs run: they must not need it.
TEST_F(AsyncAuthzFilterTest, EachSituationEndsInItsOneOutcome) {
  enum Outcome { kForwardedAtOnce, kReplied, kChecked };
  const std::string extractErr = "Error occurred while extracting arguments: ";
  const struct {
    const char* name;
    const char* interfaceName;
    const char* methodName;
    DataValuePtr input;
    const char* user;  // null: the activation carries no authentication data
    Outcome outcome;
    const char* errorName;
    std::vector<MessageTexts> messages;
    std::vector<Requirement> checked;
    std::vector<std::string> lines;
  } cases[] = {
      {"no metadata, anonymous operation: arguments and user are not looked at",
       "shop.legacy.Health",
       "check",
       Charge(Int(7)),
       nullptr,
       kForwardedAtOnce,
       "",
       {},
       {},
       {"0:Authz::Invoke method: shop.legacy.Health.check",
        "1:shop.legacy.Health.check implicitly allows anonymous access."}},
      {"no metadata, not anonymous, although privileges are declared",
       "shop.legacy.Admin",
       "drop",
       Charge(Str("acct-7")),
       "u1",
       kReplied,
       kNotFound,
       {{"zeto.authentication.metadata.required",
         "Missing required authentication metadata for operation shop.legacy.Admin.drop",
         {"shop.legacy.Admin.drop"}}},
       {},
       {"0:Authz::Invoke method: shop.legacy.Admin.drop",
        "1: no authn. schema found for shop.legacy.Admin.drop"}},
      {"anonymous set is matched exactly",
       "shop.legacy.Health",
       "Check",
       Charge(Str("a")),
       "u1",
       kReplied,
       kNotFound,
       {{"zeto.authentication.metadata.required",
         "Missing required authentication metadata for operation shop.legacy.Health.Check",
         {"shop.legacy.Health.Check"}}},
       {},
       {"0:Authz::Invoke method: shop.legacy.Health.Check",
        "1: no authn. schema found for shop.legacy.Health.Check"}},
      {"extraction fails: refused with its messages before any user lookup",
       "shop.orders.Billing",
       "charge",
       Charge(Int(7)),
       nullptr,
       kReplied,
       kUnauthorized,
       {{"zeto.authz.error.extract.args",
         extractErr + "IntegerValue not supported",
         {"IntegerValue not supported"}}},
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.charge"}},
      {"extraction fails without a message",
       "shop.orders.Billing",
       "charge",
       Charge(Strings({})),
       "u1",
       kReplied,
       kUnauthorized,
       {},
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.charge"}},
      {"no privileges required: forwarded even without a user",
       "shop.orders.Billing",
       "status",
       Charge(Int(7)),
       nullptr,
       kForwardedAtOnce,
       "",
       {},
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.status",
        "1:Authorized: no privileges required"}},
      {"privileges required, no user",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       nullptr,
       kReplied,
       kUnauthorized,
       {{"zeto.authz.error.no.user", "No username in authn data", {}}},
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "3:No user found in activation"}},
      {"privileges required, empty user name",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       "",
       kReplied,
       kUnauthorized,
       {{"zeto.authz.error.no.user", "No username in authn data", {}}},
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "3:No user found in activation"}},
      {"privileges required, no user, anonymous scheme declared",
       "shop.orders.Public",
       "ping",
       Charge(Str("acct-7")),
       nullptr,
       kReplied,
       kUnauthorized,
       {{"zeto.authz.error.no.user", "No username in authn data", {}}},
       {},
       {"0:Authz::Invoke method: shop.orders.Public.ping",
        "3:shop.orders.Public.ping: authn/authz mismatch. Allows anonymous access but requires "
        "privileges!",
        "3:No user found in activation"}},
      {"privileges required, user present: checked with every requirement in order",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       "u1",
       kChecked,
       "",
       {},
       {{"shop.orders.Billing.charge", {"Billing.Charge"}}, {"acct-7", {"Account.Use"}}},
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "1:Authorized:u1"}},
      {"optional paths that reach nothing are logged in order and the call goes on",
       "shop.orders.Billing",
       "tag",
       Charge(Str("acct-7")),
       "u1",
       kChecked,
       "",
       {},
       {{"shop.orders.Billing.tag", {"Billing.Tag"}}},
       {"0:Authz::Invoke method: shop.orders.Billing.tag",
        "1:Extracting arguments fails (considered as optional field): " + extractErr +
            "Field 'first' not found.",
        "1:Extracting arguments fails (considered as optional field): " + extractErr +
            "Field 'second' not found.",
        "1:Authorized:u1"}},
  };

  for (const bool withLogger : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withLogger ? " (logger)" : " (no logger)"));
      jobs.RunAll();
      next = std::make_shared<AnsweringProvider>();
      checker = std::make_shared<FakeChecker>();
      logger = std::make_shared<RecordingLogger>();
      std::shared_ptr<AsyncAuthzFilter> filter = MakeFilter(withLogger);
      const auto method = Id(c.interfaceName, c.methodName);
      const auto activation = ActivationFor(c.user);
      ResultCatcher catcher;

      filter->Invoke(method, c.input, activation, catcher.Callback());
      filter.reset();

      const std::size_t forwardedBeforeJobs = next->Calls().size();
      const std::size_t queued = jobs.size();
      EXPECT_TRUE(checker->Checks().empty());  // checks run only as jobs
      jobs.RunAll();

      EXPECT_EQ(c.outcome == kForwardedAtOnce ? 1u : 0u, forwardedBeforeJobs);
      EXPECT_EQ(c.outcome == kForwardedAtOnce ? 0u : 1u, queued);
      const std::vector<Reply> replies = catcher.Replies();
      ASSERT_EQ(1u, replies.size());
      const Reply& reply = replies[0];
      ASSERT_TRUE(reply.result);
      const auto forwarded = next->Calls();
      if (c.outcome == kReplied) {
        EXPECT_TRUE(forwarded.empty());
        EXPECT_EQ(c.errorName, reply.ErrorName());
        EXPECT_FALSE(reply.result->GetOutput());
        EXPECT_EQ(c.messages, Messages(reply.result));
        EXPECT_EQ(1, reply.progress.current);
        EXPECT_TRUE(reply.continuationEmpty);
      } else {
        ASSERT_EQ(1u, forwarded.size());
        EXPECT_EQ(method, forwarded[0].method);
        EXPECT_EQ(c.input, forwarded[0].input);
        EXPECT_EQ(activation, forwarded[0].activation);
        EXPECT_FALSE(reply.result->IsError());  // the provider's own answer came through
      }
      const auto checks = checker->Checks();
      if (c.outcome == kChecked) {
        ASSERT_EQ(1u, checks.size());
        EXPECT_EQ(c.user, checks[0].user);
        EXPECT_EQ(activation, checks[0].activation);
        EXPECT_EQ(c.checked, Requirements(checks[0].privileges));
      } else {
        EXPECT_TRUE(checks.empty());
      }
      EXPECT_EQ(withLogger ? c.lines : std::vector<std::string>(), logger->Lines());
    }
  }
}

// The anonymous-operations list only speaks for operations without any
// authentication metadata: an operation on it that declares schemes and
// privileges is still checked like any other.
TEST_F(AsyncAuthzFilterTest, AnonymousListDoesNotOverrideDeclaredSchemes) {
  const auto model = MakeModel();
  model->authnSchemas.anonymousOperations.insert("shop.orders.Billing.charge");
  const std::shared_ptr<const Zeto::Data::ErrorValue> refusal =
      Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
          std::list<Zeto::BaseMessage>{Zeto::BaseMessage("zeto.authz.error.no.privs", "", {})});
  checker->Answer(refusal, nullptr);
  const auto filter =
      std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, model, checker, logger);
  const auto method = Id("shop.orders.Billing", "charge");

  ResultCatcher withoutPrivilege;
  filter->Invoke(method, Charge(Str("acct-7")), ActivationFor("u2"), withoutPrivilege.Callback());
  ResultCatcher withoutUser;
  filter->Invoke(method, Charge(Str("acct-7")), ActivationFor(nullptr), withoutUser.Callback());
  jobs.RunAll();

  EXPECT_TRUE(next->Calls().empty());
  const auto checks = checker->Checks();
  ASSERT_EQ(1u, checks.size());
  EXPECT_EQ("u2", checks[0].user);
  EXPECT_EQ((std::vector<Requirement>{{"shop.orders.Billing.charge", {"Billing.Charge"}},
                                      {"acct-7", {"Account.Use"}}}),
            Requirements(checks[0].privileges));
  ASSERT_EQ(1u, withoutPrivilege.Replies().size());
  ASSERT_TRUE(withoutPrivilege.Replies()[0].result);
  EXPECT_EQ(refusal, withoutPrivilege.Replies()[0].result->GetError());
  ASSERT_EQ(1u, withoutUser.Replies().size());
  EXPECT_EQ(kUnauthorized + std::string(" zeto.authz.error.no.user()"),
            Describe(withoutUser.Replies()[0].result));
}

// A logger that declines the trace level still gets the decision lines.
TEST_F(AsyncAuthzFilterTest, LinesFollowTheLoggersLevel) {
  logger = std::make_shared<RecordingLogger>(1);
  ResultCatcher catcher;
  MakeFilter(true)->Invoke(Id("shop.orders.Billing", "status"), Charge(Str("a")),
                           ActivationFor(nullptr), catcher.Callback());
  EXPECT_EQ(std::vector<std::string>{"1:Authorized: no privileges required"}, logger->Lines());
}

// The completion on its own: what a checker's verdict turns into.
class PrivilegeCheckCompletionTest : public AsyncAuthzFilterTest {
 protected:
  PrivilegeCheckCompletion MakeCompletion(bool withLogger) {
    return PrivilegeCheckCompletion{method,     input,
                                    activation, catcher->Callback(),
                                    next,       withLogger ? logger : nullptr,
                                    "u1",       jobs.Executor()};
  }
  static MethodCollectionPrivilege Failed(std::string object, std::vector<std::string> privileges) {
    return MethodCollectionPrivilege(object, "shop.orders.Billing.charge", "", Privs(privileges));
  }
  static Zeto::Authz::PrivilegeChecker::FailedPrivileges FailedList(
      std::vector<MethodCollectionPrivilege> records) {
    return std::make_shared<const std::vector<MethodCollectionPrivilege>>(std::move(records));
  }

  std::shared_ptr<const MethodIdentifier> method = Id("shop.orders.Billing", "charge");
  DataValuePtr input = Charge(Str("acct-7"));
  std::shared_ptr<Zeto::Core::AsyncActivation> activation = ActivationFor("u1");
  std::shared_ptr<ResultCatcher> catcher = std::make_shared<ResultCatcher>();
};

// An authorized call is forwarded at once, on the thread that runs the
// completion (the checker's, hence the check job's thread), and failed
// records given with a null error are ignored.
TEST_F(PrivilegeCheckCompletionTest, AuthorizedCallIsForwardedOnTheCompletingThread) {
  for (const bool withFailed : {false, true}) {
    SCOPED_TRACE(withFailed ? "with failed records" : "without failed records");
    next = std::make_shared<AnsweringProvider>();
    logger = std::make_shared<RecordingLogger>();
    const PrivilegeCheckCompletion completion = MakeCompletion(true);
    std::thread::id completingThread;
    std::thread worker([&] {
      completingThread = std::this_thread::get_id();
      completion(nullptr, withFailed ? FailedList({Failed("acct-7", {"A"})}) : nullptr);
    });
    worker.join();

    const auto forwarded = next->Calls();
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(completingThread, forwarded[0].thread);
    EXPECT_EQ(method, forwarded[0].method);
    EXPECT_EQ(input, forwarded[0].input);
    EXPECT_EQ(activation, forwarded[0].activation);
    EXPECT_EQ(0u, jobs.size());
    EXPECT_EQ(std::vector<std::string>{"1:Authorized:u1"}, logger->Lines());
  }
}

// Through the filter: the check job's thread is the forwarding thread.
TEST_F(AsyncAuthzFilterTest, CheckedCallIsForwardedOnTheThreadRunningTheCheckJob) {
  ResultCatcher catcher;
  MakeFilter(false)->Invoke(Id("shop.orders.Billing", "charge"), Charge(Str("acct-7")),
                            ActivationFor("u1"), catcher.Callback());
  ASSERT_EQ(1u, jobs.size());
  std::thread::id jobThread;
  std::thread worker([&] {
    jobThread = std::this_thread::get_id();
    jobs.RunOne();
  });
  worker.join();
  const auto forwarded = next->Calls();
  ASSERT_EQ(1u, forwarded.size());
  EXPECT_NE(std::this_thread::get_id(), forwarded[0].thread);
  EXPECT_EQ(jobThread, forwarded[0].thread);
}

// A refusal is answered through the executor with exactly the checker's
// error value; the failed records only shape the log line.
TEST_F(PrivilegeCheckCompletionTest, RefusalCarriesTheCheckersErrorAndLogsWhatFailed) {
  const std::shared_ptr<const Zeto::Data::ErrorValue> error =
      Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
          std::list<Zeto::BaseMessage>{});
  const struct {
    const char* name;
    Zeto::Authz::PrivilegeChecker::FailedPrivileges failed;
    std::string line;
  } cases[] = {
      {"no detail", nullptr, "1:Unauthorized: u1.Return error: " + error->ToString()},
      {"names from every record, once each, ascending",
       FailedList(
           {Failed("obj-1", {"b", "a"}), Failed("obj-2", {"a", "c"}), Failed("obj-3", {"B"})}),
       "1:Unauthorized:u1 failed privileges:B,a,b,c"},
      {"empty failed list", FailedList({}), "1:Unauthorized:u1 failed privileges:"},
      {"an empty name keeps its separator", FailedList({Failed("obj-1", {"", "a"})}),
       "1:Unauthorized:u1 failed privileges:,a"},
  };
  for (const bool withLogger : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withLogger ? " (logger)" : " (no logger)"));
      catcher = std::make_shared<ResultCatcher>();
      logger = std::make_shared<RecordingLogger>();
      next = std::make_shared<AnsweringProvider>();
      {
        const PrivilegeCheckCompletion completion = MakeCompletion(withLogger);
        completion(error, c.failed);
      }  // the reply job outlives the completion

      EXPECT_TRUE(catcher->Replies().empty());  // the reply goes through the executor
      ASSERT_EQ(1u, jobs.size());
      jobs.RunAll();
      const std::vector<Reply> replies = catcher->Replies();
      ASSERT_EQ(1u, replies.size());
      const Reply& reply = replies[0];
      ASSERT_TRUE(reply.result);
      EXPECT_TRUE(reply.result->IsError());
      EXPECT_EQ(error, reply.result->GetError());  // the very same value
      EXPECT_FALSE(reply.result->GetOutput());
      EXPECT_EQ(0, reply.progress.minimum);
      EXPECT_EQ(1, reply.progress.maximum);
      EXPECT_EQ(1, reply.progress.current);
      EXPECT_TRUE(reply.continuationEmpty);
      EXPECT_TRUE(next->Calls().empty());
      EXPECT_EQ(withLogger ? std::vector<std::string>{c.line} : std::vector<std::string>(),
                logger->Lines());
    }
  }
}

// The filter hands the checker's refusal on unchanged.
TEST_F(AsyncAuthzFilterTest, RefusedCheckIsAnsweredWithTheCheckersError) {
  const std::shared_ptr<const Zeto::Data::ErrorValue> error =
      Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
          std::list<Zeto::BaseMessage>{Zeto::BaseMessage("x.id", "text", {"arg"})});
  checker->Answer(error, nullptr);
  ResultCatcher catcher;
  MakeFilter(true)->Invoke(Id("shop.orders.Billing", "charge"), Charge(Str("acct-7")),
                           ActivationFor("u1"), catcher.Callback());
  jobs.RunAll();
  const std::vector<Reply> replies = catcher.Replies();
  ASSERT_EQ(1u, replies.size());
  ASSERT_TRUE(replies[0].result);
  EXPECT_EQ(error, replies[0].result->GetError());
  EXPECT_EQ((std::vector<MessageTexts>{{"x.id", "text", {"arg"}}}), Messages(replies[0].result));
  EXPECT_TRUE(next->Calls().empty());
}

}  // namespace
