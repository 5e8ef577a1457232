// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/async_authz_filter.h"

#include <cstddef>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/privilege_check_completion.h"
#include "error_reader.h"
#include "fakes.h"
#include "framework/error_factory.h"
#include "framework/std_errors.h"
#include "shop_model.h"
#include "test_values.h"

namespace {

using namespace TestSupport;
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
using Lines = std::vector<std::string>;

// Exercises the filter one call at a time and sorts the outcomes into three: forwarded inside
// Invoke, forwarded by a check job, or refused through a job. Run builds new fakes and a filter,
// invokes once, drops the filter, notes what has happened so far and then runs the queued jobs;
// the Expect helpers compare the resulting record with a table row. The completion tests reuse the
// same fixture but call the completion directly with a verdict. Jobs wait in a queue until a test
// runs them, which is what lets the tests tell work done inside Invoke from work done later.
std::shared_ptr<const MethodIdentifier> Id(const char* interfaceName, const char* methodName) {
  return std::make_shared<const MethodIdentifier>(interfaceName, methodName);
}

const char kNotFound[] = "com.brenex.zeto.std.errors.operation_not_found";
const char kUnauthorized[] = "com.brenex.zeto.std.errors.unauthorized";
// A std::string, unlike the two names above, so that the tables can append literals to it with +.
const std::string kExtractErr = "Error occurred while extracting arguments: ";

// Holds the two compared parts of a privilege record by value. Both the order and the number of
// the privileges count for equality.
struct Requirement {
  std::string objectId;
  std::vector<std::string> privileges;
  bool operator==(const Requirement& other) const {
    return objectId == other.objectId && privileges == other.privileges;
  }
};
// GoogleTest prints mismatches through this operator. A record for acct-7 with one privilege shows
// as acct-7:Account.Use; with the semicolon after the last name too.
std::ostream& operator<<(std::ostream& out, const Requirement& r) {
  out << r.objectId << ":";
  for (const std::string& p : r.privileges) out << p << ";";
  return out;
}
std::vector<Requirement> Requirements(const std::vector<MethodCollectionPrivilege>& records) {
  std::vector<Requirement> result;
  // Copies the list behind the privileges pointer, so comparisons look at the names and not at
  // addresses. The pointer must not be null.
  for (const auto& record : records) result.push_back({record.objectId, *record.privileges});
  return result;
}

// One call of an operation of the shop model.
struct Call {
  // The four field names must match those of the table rows, because Run is a template that reads
  // either kind by name.
  const char* interfaceName;
  const char* methodName;
  DataValuePtr input;
  const char* user;  // null: the activation carries no authentication data
};

// Everything that one call of Invoke led to.
struct Observed {
  std::string label;  // with or without a logger
  // The method and activation are the same shared pointers that Invoke received, so comparing them
  // later tests identity, not equal content.
  std::shared_ptr<const MethodIdentifier> method;
  DataValuePtr input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  const char* user = nullptr;
  // Taken after Invoke returns and before any job runs. A call forwarded by a job leaves this at 0
  // but still appears in the forwarded list below.
  std::size_t forwardedBeforeJobs = 0;  // inside Invoke
  std::size_t queuedByInvoke = 0;
  std::size_t checkedBeforeJobs = 0;  // checks run only as jobs
  // A list and not a single reply, so that a second answer to the same call shows up as a wrong
  // size.
  std::vector<Reply> replies;
  std::vector<ForwardedCall> forwarded;
  std::vector<FakeChecker::Check> checks;
  Lines lines;
};

// The call reached the next provider unchanged, and its answer came back.
void ExpectForwarded(const Observed& seen) {
  EXPECT_EQ(0u, seen.checkedBeforeJobs);
  // ASSERT leaves only this helper, not its caller, when the size is wrong. It protects the index
  // below, and callers need their own guard before they index other lists.
  ASSERT_EQ(1u, seen.forwarded.size());
  EXPECT_EQ(seen.method, seen.forwarded[0].method);
  EXPECT_EQ(seen.input, seen.forwarded[0].input);
  EXPECT_EQ(seen.activation, seen.forwarded[0].activation);
  ASSERT_EQ(1u, seen.replies.size());
  // This text is what Describe gives for the next provider's successful result, so a refusal would
  // not match.
  EXPECT_EQ("done", Describe(seen.replies[0].result));
}

// Forwarded inside Invoke, with no job and no check.
void ExpectForwardedAtOnce(const Observed& seen) {
  SCOPED_TRACE(seen.label);
  EXPECT_EQ(1u, seen.forwardedBeforeJobs);
  // Together with the count above, this shows that the whole answer was produced inside Invoke.
  EXPECT_EQ(0u, seen.queuedByInvoke);
  EXPECT_TRUE(seen.checks.empty());
  ExpectForwarded(seen);
}

// Checked in a job with exactly `requirements`, in order, then forwarded.
void ExpectCheckedAndForwarded(const Observed& seen, const std::vector<Requirement>& requirements) {
  SCOPED_TRACE(seen.label);
  EXPECT_EQ(0u, seen.forwardedBeforeJobs);
  // One job covers both the check and the forwarding; a second one queued by Invoke would fail
  // here.
  EXPECT_EQ(1u, seen.queuedByInvoke);
  ExpectForwarded(seen);
  // Needed even after ExpectForwarded, which may have returned early on a failure without stopping
  // this function.
  ASSERT_EQ(1u, seen.checks.size());
  EXPECT_EQ(seen.user, seen.checks[0].user);
  EXPECT_EQ(seen.activation, seen.checks[0].activation);
  // Vector equality makes the order of the requirements part of the expectation, as well as the
  // order of names inside each.
  EXPECT_EQ(requirements, Requirements(seen.checks[0].privileges));
}

// Answered through one job with the error `errorName` and `messages`, the
// final progress and no continuation; nothing checked or forwarded.
void ExpectRefused(const Observed& seen, const std::string& errorName,
                   const std::vector<MessageTexts>& messages) {
  SCOPED_TRACE(seen.label);
  EXPECT_EQ(0u, seen.forwardedBeforeJobs);
  // A refusal found inside Invoke is still not answered there: the reply waits in the queue as a
  // job.
  EXPECT_EQ(1u, seen.queuedByInvoke);
  EXPECT_EQ(0u, seen.checkedBeforeJobs);
  EXPECT_TRUE(seen.forwarded.empty());
  EXPECT_TRUE(seen.checks.empty());
  ASSERT_EQ(1u, seen.replies.size());
  const Reply& reply = seen.replies[0];
  // The result and its error are asserted in turn because the following lines dereference both.
  ASSERT_TRUE(reply.result);
  ASSERT_TRUE(reply.result->GetError());
  EXPECT_EQ(errorName, reply.result->GetError()->GetName());
  EXPECT_FALSE(reply.result->GetOutput());
  // Compares ids, texts and arguments in order. An empty expected list demands an error without
  // messages.
  EXPECT_EQ(messages, ErrorMessages(reply.result->GetError()));
  EXPECT_EQ(1, reply.progress.current);
  EXPECT_TRUE(reply.continuationEmpty);
}

class AsyncAuthzFilterTest : public ::testing::Test {
 protected:
  std::shared_ptr<AsyncAuthzFilter> MakeFilter(bool withLogger) {
    // Reads the fixture's members at the moment of the call, so a test that wants another logger,
    // checker or model content has to set it up first. Without a logger the filter gets a null
    // pointer.
    return std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, model, checker,
                                              withLogger ? logger : nullptr);
  }

  // Invokes a fresh filter once with `call` (a Call, or a table row with the
  // same fields), drops the filter before its jobs run (they must not need
  // it), then runs them. The checker answers with `verdict`.
  template <typename CallFields>
  Observed Run(const CallFields& call, bool withLogger) {
    // New fakes for each run keep the counts at one call's worth. The job queue is not replaced,
    // so the counts also rely on the previous run having drained it.
    next = std::make_shared<NextProvider>();
    checker = std::make_shared<FakeChecker>();
    // The verdict has to be in place before the jobs run, since the check happens there. Null, the
    // default, authorizes the call.
    checker->Answer(verdict, nullptr);
    logger = std::make_shared<RecordingLogger>();
    Observed seen;
    seen.label = withLogger ? "with a logger" : "without a logger";
    seen.method = Id(call.interfaceName, call.methodName);
    seen.input = call.input;
    seen.activation = ActivationFor(call.user);
    seen.user = call.user;
    ResultCatcher catcher;
    std::shared_ptr<AsyncAuthzFilter> filter = MakeFilter(withLogger);
    filter->Invoke(seen.method, seen.input, seen.activation, catcher.Callback());
    filter.reset();
    // These three counts must be taken before RunAll. Afterwards, a call forwarded from a job
    // could not be told from one forwarded inside Invoke.
    seen.forwardedBeforeJobs = next->Calls().size();
    seen.queuedByInvoke = jobs.size();
    seen.checkedBeforeJobs = checker->Checks().size();
    // A refusing verdict leads to a further job for the reply, queued while the check job runs, so
    // the queue has to be worked until it is empty.
    jobs.RunAll();
    seen.replies = catcher.Replies();
    seen.forwarded = next->Calls();
    seen.checks = checker->Checks();
    // Read in the run without a logger as well. The filter was never given this recorder then, so
    // its list has to be empty.
    seen.lines = logger->Lines();
    return seen;
  }

  JobQueue jobs;
  // GoogleTest constructs a new fixture for each test, so this initializer runs again for each of
  // them; runs within one test share the model.
  std::shared_ptr<Zeto::Authz::AuthzInfo> model = MakeModel();
  std::shared_ptr<const Zeto::Data::ErrorValue> verdict;  // null: authorized
  std::shared_ptr<NextProvider> next = std::make_shared<NextProvider>();
  std::shared_ptr<FakeChecker> checker = std::make_shared<FakeChecker>();
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

TEST_F(AsyncAuthzFilterTest, ToStringNamesTheFullFilter) {
  EXPECT_EQ("AsyncFullAuthzFilter", MakeFilter(false)->ToString());
}

// Each table below holds the situations that end in one kind of outcome;
// each situation runs with a logger and without one.

TEST_F(AsyncAuthzFilterTest, ForwardedAtOnceWithoutACheck) {
  // Both rows pass an integer and no user. The same integer makes charge fail extraction in the
  // unauthorized table further down, and a missing user is refused there, so being forwarded here
  // shows that neither stopped the call.
  const struct {
    const char* name;
    const char* interfaceName;
    const char* methodName;
    DataValuePtr input;
    const char* user;
    // The number before the first colon is the log level. A recorder built with level 1 does not
    // get the 0 lines, as LinesFollowTheLoggersLevel shows.
    Lines lines;
  } cases[] = {
      {"no metadata, anonymous operation: arguments and user are not looked at",
       "shop.legacy.Health",
       "check",
       Charge(Int(7)),
       nullptr,
       {"0:Authz::Invoke method: shop.legacy.Health.check",
        "1:shop.legacy.Health.check implicitly allows anonymous access."}},
      {"no privileges required: forwarded even without a user",
       "shop.orders.Billing",
       "status",
       Charge(Int(7)),
       nullptr,
       {"0:Authz::Invoke method: shop.orders.Billing.status",
        "1:Authorized: no privileges required"}},
  };
  // The two runs of a row must end in the same outcome; only the log lines may differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed logged = Run(c, true);
    ExpectForwardedAtOnce(logged);
    EXPECT_EQ(c.lines, logged.lines);
    const Observed quiet = Run(c, false);
    ExpectForwardedAtOnce(quiet);
    EXPECT_TRUE(quiet.lines.empty());
  }
}

TEST_F(AsyncAuthzFilterTest, CheckedThenForwarded) {
  // The verdict stays null in this test, so the fake checker authorizes both rows and what matters
  // is the list of requirements it was handed.
  const struct {
    const char* name;
    const char* interfaceName;
    const char* methodName;
    DataValuePtr input;
    const char* user;
    // The operation's own name comes first, then the objects found in the arguments. Charging
    // acct-7 gives Billing.Charge on shop.orders.Billing.charge, then Account.Use on acct-7. For
    // tag, the two optional paths find nothing and add no entry, so one requirement remains.
    std::vector<Requirement> checked;
    // A path that finds nothing is logged at level 1 and not as an error, and these lines come
    // before the authorization line because extraction precedes the check.
    Lines lines;
  } cases[] = {
      {"privileges required, user present: checked with every requirement in order",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       "u1",
       {{"shop.orders.Billing.charge", {"Billing.Charge"}}, {"acct-7", {"Account.Use"}}},
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "1:Authorized:u1"}},
      {"optional paths that reach nothing are logged in order and the call goes on",
       "shop.orders.Billing",
       "tag",
       Charge(Str("acct-7")),
       "u1",
       {{"shop.orders.Billing.tag", {"Billing.Tag"}}},
       {"0:Authz::Invoke method: shop.orders.Billing.tag",
        "1:Extracting arguments fails (considered as optional field): " + kExtractErr +
            "Field 'first' not found.",
        "1:Extracting arguments fails (considered as optional field): " + kExtractErr +
            "Field 'second' not found.",
        "1:Authorized:u1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed logged = Run(c, true);
    ExpectCheckedAndForwarded(logged, c.checked);
    EXPECT_EQ(c.lines, logged.lines);
    const Observed quiet = Run(c, false);
    ExpectCheckedAndForwarded(quiet, c.checked);
    EXPECT_TRUE(quiet.lines.empty());
  }
}

TEST_F(AsyncAuthzFilterTest, RefusedAsOperationNotFound) {
  // The second row differs from the forwarded health check above only in the capital C of the
  // method name, which is enough to lose anonymous access. The first row has a user, which does
  // not help an operation without metadata.
  const struct {
    const char* name;
    const char* interfaceName;
    const char* methodName;
    DataValuePtr input;
    const char* user;
    // Each entry is the message id, the finished text and the arguments, here the full operation
    // name that also appears in the text.
    std::vector<MessageTexts> messages;
    Lines lines;
  } cases[] = {
      {"no metadata, not anonymous, although privileges are declared",
       "shop.legacy.Admin",
       "drop",
       Charge(Str("acct-7")),
       "u1",
       {{"zeto.authentication.metadata.required",
         "Missing required authentication metadata for operation shop.legacy.Admin.drop",
         {"shop.legacy.Admin.drop"}}},
       {"0:Authz::Invoke method: shop.legacy.Admin.drop",
        "1: no authn. schema found for shop.legacy.Admin.drop"}},
      {"anonymous set is matched exactly",
       "shop.legacy.Health",
       "Check",
       Charge(Str("a")),
       "u1",
       {{"zeto.authentication.metadata.required",
         "Missing required authentication metadata for operation shop.legacy.Health.Check",
         {"shop.legacy.Health.Check"}}},
       {"0:Authz::Invoke method: shop.legacy.Health.Check",
        "1: no authn. schema found for shop.legacy.Health.Check"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed logged = Run(c, true);
    ExpectRefused(logged, kNotFound, c.messages);
    EXPECT_EQ(c.lines, logged.lines);
    const Observed quiet = Run(c, false);
    ExpectRefused(quiet, kNotFound, c.messages);
    EXPECT_TRUE(quiet.lines.empty());
  }
}

TEST_F(AsyncAuthzFilterTest, RefusedAsUnauthorizedWithoutACheck) {
  // Shared by the three rows that end without a usable user: a null user, an empty name, and a
  // null user on an operation that declares an anonymous scheme.
  const std::vector<MessageTexts> noUser = {
      {"zeto.authz.error.no.user", "No username in authn data", {}}};
  // The first row is wrong in two ways, with an integer account and no user. Getting the
  // extraction message, and not the one about the user, fixes the order of the two steps. The
  // empty string list in the second row also fails extraction but brings no message, so the error
  // must come back with an empty list.
  const struct {
    const char* name;
    const char* interfaceName;
    const char* methodName;
    DataValuePtr input;
    const char* user;
    std::vector<MessageTexts> messages;
    // Failed extraction adds no line after the opening one, whereas a missing user is logged at
    // level 3. The anonymous scheme adds its mismatch line before that and does not change the
    // refusal.
    Lines lines;
  } cases[] = {
      {"extraction fails: refused with its messages before any user lookup",
       "shop.orders.Billing",
       "charge",
       Charge(Int(7)),
       nullptr,
       {{"zeto.authz.error.extract.args",
         kExtractErr + "IntegerValue not supported",
         {"IntegerValue not supported"}}},
       {"0:Authz::Invoke method: shop.orders.Billing.charge"}},
      {"extraction fails without a message",
       "shop.orders.Billing",
       "charge",
       Charge(Strings({})),
       "u1",
       {},
       {"0:Authz::Invoke method: shop.orders.Billing.charge"}},
      {"privileges required, no user",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       nullptr,
       noUser,
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "3:No user found in activation"}},
      {"privileges required, empty user name",
       "shop.orders.Billing",
       "charge",
       Charge(Str("acct-7")),
       "",
       noUser,
       {"0:Authz::Invoke method: shop.orders.Billing.charge", "3:No user found in activation"}},
      {"privileges required, no user, anonymous scheme declared",
       "shop.orders.Public",
       "ping",
       Charge(Str("acct-7")),
       nullptr,
       noUser,
       {"0:Authz::Invoke method: shop.orders.Public.ping",
        "3:shop.orders.Public.ping: authn/authz mismatch. Allows anonymous access but requires "
        "privileges!",
        "3:No user found in activation"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Observed logged = Run(c, true);
    ExpectRefused(logged, kUnauthorized, c.messages);
    EXPECT_EQ(c.lines, logged.lines);
    const Observed quiet = Run(c, false);
    ExpectRefused(quiet, kUnauthorized, c.messages);
    EXPECT_TRUE(quiet.lines.empty());
  }
}

// The anonymous-operations list only speaks for operations without any
// authentication metadata: an operation on it that declares schemes and
// privileges is still checked like any other.
TEST_F(AsyncAuthzFilterTest, AnonymousListDoesNotOverrideDeclaredSchemes) {
  model->authnSchemas.anonymousOperations.insert("shop.orders.Billing.charge");
  // A refusing verdict makes a bypass visible: if the list let the call through, it would reach
  // the next provider in spite of this error.
  verdict = Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
      std::list<Zeto::BaseMessage>{Zeto::BaseMessage("zeto.authz.error.no.privs", "", {})});

  // Without a user the checker is never asked, so the message is the one about the user and not
  // the verdict's zeto.authz.error.no.privs.
  ExpectRefused(Run(Call{"shop.orders.Billing", "charge", Charge(Str("acct-7")), nullptr}, true),
                kUnauthorized, {{"zeto.authz.error.no.user", "No username in authn data", {}}});

  // ExpectRefused does not fit here, since it demands that no check took place. With a user
  // present the check must run, so the parts are compared one by one.
  const Observed withoutPrivilege =
      Run(Call{"shop.orders.Billing", "charge", Charge(Str("acct-7")), "u2"}, true);
  EXPECT_TRUE(withoutPrivilege.forwarded.empty());
  ASSERT_EQ(1u, withoutPrivilege.checks.size());
  EXPECT_EQ("u2", withoutPrivilege.checks[0].user);
  EXPECT_EQ((std::vector<Requirement>{{"shop.orders.Billing.charge", {"Billing.Charge"}},
                                      {"acct-7", {"Account.Use"}}}),
            Requirements(withoutPrivilege.checks[0].privileges));
  ASSERT_EQ(1u, withoutPrivilege.replies.size());
  ASSERT_TRUE(withoutPrivilege.replies[0].result);
  // Both sides are shared pointers, so the reply has to carry the checker's own error object and
  // not a copy.
  EXPECT_EQ(verdict, withoutPrivilege.replies[0].result->GetError());
}

// A logger that declines the trace level still gets the decision lines.
TEST_F(AsyncAuthzFilterTest, LinesFollowTheLoggersLevel) {
  // Has to replace the fixture's recorder before MakeFilter picks it up. Level 1 leaves out the
  // opening 0 line.
  logger = std::make_shared<RecordingLogger>(1);
  ResultCatcher catcher;
  // No jobs are run in this test: status requires no privileges, so its log lines are written
  // before Invoke returns.
  MakeFilter(true)->Invoke(Id("shop.orders.Billing", "status"), Charge(Str("a")),
                           ActivationFor(nullptr), catcher.Callback());
  EXPECT_EQ(std::vector<std::string>{"1:Authorized: no privileges required"}, logger->Lines());
}

// The completion on its own: what a checker's verdict turns into.
class PrivilegeCheckCompletionTest : public AsyncAuthzFilterTest {
 protected:
  PrivilegeCheckCompletion MakeCompletion(bool withLogger) {
    // Takes its values by position from the fixture's current members, so a test that renews the
    // catcher, next provider or logger must do so before calling this. The name u1 is the one that
    // appears in the expected log lines.
    return PrivilegeCheckCompletion{method,     input,
                                    activation, catcher->Callback(),
                                    next,       withLogger ? logger : nullptr,
                                    "u1",       jobs.Executor()};
  }
  // Only the object and the privilege names vary; the operation is the same for all records made
  // here.
  static MethodCollectionPrivilege Failed(std::string object, std::vector<std::string> privileges) {
    return MethodCollectionPrivilege(object, "shop.orders.Billing.charge", "", Privs(privileges));
  }
  static Zeto::Authz::PrivilegeChecker::FailedPrivileges FailedList(
      std::vector<MethodCollectionPrivilege> records) {
    // Always gives a non-null list, even for no records. A null list is a different case, which
    // the refusal test below tells apart by its log line.
    return std::make_shared<const std::vector<MethodCollectionPrivilege>>(std::move(records));
  }

  std::shared_ptr<const MethodIdentifier> method = Id("shop.orders.Billing", "charge");
  DataValuePtr input = Charge(Str("acct-7"));
  std::shared_ptr<Zeto::Core::AsyncActivation> activation = ActivationFor("u1");
  // Held by pointer so that a test can swap in an empty catcher for each of its cases.
  std::shared_ptr<ResultCatcher> catcher = std::make_shared<ResultCatcher>();
};

// An authorized call is forwarded at once, on the thread that runs the
// completion (the checker's, hence the check job's thread), and failed
// records given with a null error are ignored.
TEST_F(PrivilegeCheckCompletionTest, AuthorizedCallIsForwardedOnTheCompletingThread) {
  for (const bool withFailed : {false, true}) {
    SCOPED_TRACE(withFailed ? "with failed records" : "without failed records");
    // Renewed in each round, so that the single call and the single log line expected below belong
    // to this round alone.
    next = std::make_shared<NextProvider>();
    logger = std::make_shared<RecordingLogger>();
    const PrivilegeCheckCompletion completion = MakeCompletion(true);
    std::thread::id completingThread;
    std::thread worker([&] {
      // Written by the worker and read here only after join, which orders the two accesses without
      // a lock.
      completingThread = std::this_thread::get_id();
      // In the second round the records name a failed privilege although the error is null; the
      // null error alone decides, and the call is forwarded.
      completion(nullptr, withFailed ? FailedList({Failed("acct-7", {"A"})}) : nullptr);
    });
    worker.join();

    const auto forwarded = next->Calls();
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(completingThread, forwarded[0].thread);
    EXPECT_EQ(method, forwarded[0].method);
    EXPECT_EQ(input, forwarded[0].input);
    EXPECT_EQ(activation, forwarded[0].activation);
    // Forwarding must not pass through the executor, so nothing may be left in the queue.
    EXPECT_EQ(0u, jobs.size());
    EXPECT_EQ(std::vector<std::string>{"1:Authorized:u1"}, logger->Lines());
  }
}

// Through the filter: the check job's thread is the forwarding thread.
TEST_F(AsyncAuthzFilterTest, CheckedCallIsForwardedOnTheThreadRunningTheCheckJob) {
  ResultCatcher catcher;
  MakeFilter(false)->Invoke(Id("shop.orders.Billing", "charge"), Charge(Str("acct-7")),
                            ActivationFor("u1"), catcher.Callback());
  // Checked before the worker starts: an early return while a std::thread is still joinable would
  // end the program.
  ASSERT_EQ(1u, jobs.size());
  std::thread::id jobThread;
  std::thread worker([&] {
    jobThread = std::this_thread::get_id();
    // Runs the queued check on the worker, so forwarding on the thread that called Invoke would be
    // noticed.
    jobs.RunOne();
  });
  worker.join();
  const auto forwarded = next->Calls();
  ASSERT_EQ(1u, forwarded.size());
  // Rules out the thread that called Invoke; the next line then pins the call to the worker.
  EXPECT_NE(std::this_thread::get_id(), forwarded[0].thread);
  EXPECT_EQ(jobThread, forwarded[0].thread);
}

// A refusal is answered through the executor with exactly the checker's
// error value; the failed records only shape the log line.
TEST_F(PrivilegeCheckCompletionTest, RefusalCarriesTheCheckersErrorAndLogsWhatFailed) {
  // Built once and without messages, because the first row needs its ToString text and the later
  // comparisons need the same pointer.
  const std::shared_ptr<const Zeto::Data::ErrorValue> error =
      Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
          std::list<Zeto::BaseMessage>{});
  const struct {
    const char* name;
    // Null means that the checker gave no detail, and the line then quotes the error. A non-null
    // list, even an empty one, selects the form that lists names.
    Zeto::Authz::PrivilegeChecker::FailedPrivileges failed;
    // The names of all records are merged, sorted and stripped of repeats. The lists (b, a), (a,
    // c) and (B) give B,a,b,c: a is printed once, and the capital sorts before the small letters.
    // An empty name sorts first and leaves just its comma, so it and a give ,a.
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
      // New recorders for each case; the queue is shared, so the count of one job below also needs
      // the previous case to have run its reply.
      catcher = std::make_shared<ResultCatcher>();
      logger = std::make_shared<RecordingLogger>();
      next = std::make_shared<NextProvider>();
      {
        const PrivilegeCheckCompletion completion = MakeCompletion(withLogger);
        // Called on the test's own thread, so an answer given directly would already be in the
        // catcher at the next check.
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
      // The progress has reached its maximum, which marks the answer as the final one, in line
      // with the empty continuation below.
      EXPECT_EQ(1, reply.progress.current);
      EXPECT_TRUE(reply.continuationEmpty);
      EXPECT_TRUE(next->Calls().empty());
      // Without a logger the recorder must stay empty, while the reply checked above is the same
      // in both rounds.
      EXPECT_EQ(withLogger ? std::vector<std::string>{c.line} : std::vector<std::string>(),
                logger->Lines());
    }
  }
}

// The filter hands the checker's refusal on unchanged.
TEST_F(AsyncAuthzFilterTest, RefusedCheckIsAnsweredWithTheCheckersError) {
  // Carries a message with an argument, so that changed or dropped message content would be
  // noticed.
  const std::shared_ptr<const Zeto::Data::ErrorValue> error =
      Zeto::Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
          std::list<Zeto::BaseMessage>{Zeto::BaseMessage("x.id", "text", {"arg"})});
  // Set on the checker directly, since this test does not go through Run and the fixture's verdict
  // would have no effect.
  checker->Answer(error, nullptr);
  ResultCatcher catcher;
  MakeFilter(true)->Invoke(Id("shop.orders.Billing", "charge"), Charge(Str("acct-7")),
                           ActivationFor("u1"), catcher.Callback());
  // Two jobs run here: the check, and the reply that the refusal queues while the check job is
  // running.
  jobs.RunAll();
  const std::vector<Reply> replies = catcher.Replies();
  ASSERT_EQ(1u, replies.size());
  ASSERT_TRUE(replies[0].result);
  // Identity first, then the message content, so the error must be the same object and still hold
  // what it was built with.
  EXPECT_EQ(error, replies[0].result->GetError());
  EXPECT_EQ((std::vector<MessageTexts>{{"x.id", "text", {"arg"}}}),
            ErrorMessages(replies[0].result->GetError()));
  EXPECT_TRUE(next->Calls().empty());
}

}  // namespace
