// SPDX-License-Identifier: Apache-2.0
// Decision reporting of both filters: one record per decision with the right
// fields, no secret in the decision log, shadow evaluation of a candidate
// state, and dry run.
#include "authz/filter/decision_reporting.h"

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/require_user_authz.h"
#include "authz/filter/serving_state.h"
#include "authz/observe/decision_log.h"
#include "authz/privilege_checker_impl.h"
#include "error_reader.h"
#include "fakes.h"
#include "framework/primitive_values.h"
#include "recording_observer.h"
#include "shop_model.h"
#include "test_values.h"

namespace {

using namespace TestSupport;
using RecordingObserverFake::Kept;
using RecordingObserverFake::RecordingObserver;
using ShopModel::Charge;
using TestValues::Int;
using TestValues::Str;
using TestValues::Struct;
using Zeto::Authz::AuthzInfo;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeMap;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::DecisionReporting;
using Zeto::Authz::Filter::Enforcement;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::RequireUserAuthz;
using Zeto::Authz::Filter::RequireUserConfig;
using Zeto::Authz::Filter::ServingState;
using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionOutcome;
using Zeto::Core::MethodIdentifier;
using Zeto::Data::DataValuePtr;

// The form in which the tests expect a kept requirement: the privilege, the object it is needed
// on, and in brackets where the requirement comes from. For acct-7 that is the path in the input
// that supplied the object.
const std::string kCharge = "Billing.Charge on shop.orders.Billing.charge (operation)";
const std::string kAccount = "Account.Use on acct-7 (path charge.spec.account)";

// The shop model, with one operation of shop.legacy that declares a scheme
// and so requires its package's default privilege.
std::shared_ptr<AuthzInfo> Model() {
  // Each call makes a new model, so a test may change the one it gets, as the candidate test does,
  // without touching the model of another filter.
  auto model = ShopModel::MakeModel();
  model->authnSchemas.operationSchemes["shop.legacy.Store.get"] = {"basic"};
  return model;
}

// Alice holds all that the charge of acct-7 needs. Bob may charge but lacks Account.Use on acct-7,
// which makes him the user refused for exactly one missing privilege.
PrivilegeMap Grants() {
  PrivilegeMap map;
  map["shop.orders.Billing.charge"]["alice"] = {"Billing.Charge"};
  map["shop.orders.Billing.charge"]["bob"] = {"Billing.Charge"};
  map["acct-7"]["alice"] = {"Account.Use"};
  map["shop.legacy.Store.get"]["alice"] = {"Legacy.Use"};
  return map;
}

// The checker is of the MissingPrivileges level because the tests compare the names of the missing
// privileges, not just the verdict.
std::shared_ptr<const ServingState> State(std::shared_ptr<AuthzInfo> model, PrivilegeMap map) {
  return ServingState::Make(std::move(model),
                            PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(map));
}

// One call as a row of a test table. The constructor lets a row leave out the input. The names are
// kept as bare pointers, so they must outlive the row; the tests pass string literals.
struct Call {
  Call(const char* interfaceName, const char* methodName, const char* user,
       DataValuePtr input = nullptr)
      : interfaceName(interfaceName), methodName(methodName), user(user), input(std::move(input)) {}
  const char* interfaceName;
  const char* methodName;
  const char* user;  // null: no authentication data
  DataValuePtr input;
};

// A next provider that notes how many records there were when a call came.
class NotingProvider : public NextProvider {
 public:
  explicit NotingProvider(std::shared_ptr<RecordingObserver> observer)
      : observer_(std::move(observer)) {}
  // The count is taken before the call is passed on, so it shows what had been reported at the
  // moment of forwarding. With a cleared observer, 1 means the record came first and 0 would mean
  // that the call went ahead of its record.
  void Invoke(const std::shared_ptr<const MethodIdentifier>& method,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    recordsAtForward.push_back(observer_->Records().size());
    NextProvider::Invoke(method, input, activation, resultCb);
  }
  // Has no lock of its own, so a test must read or clear it only while no call is running.
  std::vector<std::size_t> recordsAtForward;

 private:
  std::shared_ptr<RecordingObserver> observer_;
};

class DecisionReportingTest : public ::testing::Test {
 protected:
  // The defaults give the enforced side used by most tests, so that a test spells out only its
  // reporting. All filters made here share the queue, the next provider and the logger of the
  // fixture, and their calls add up there.
  std::shared_ptr<AsyncAuthzFilter> Filter(DecisionReporting reporting,
                                           std::shared_ptr<AuthzInfo> model = Model(),
                                           PrivilegeMap map = Grants()) {
    return std::make_shared<AsyncAuthzFilter>(
        jobs.Executor(), next, std::make_shared<PublishedServingState>(State(model, map)), logger,
        std::move(reporting));
  }
  // Runs `call` to its end; the result in one line.
  std::string Run(Zeto::Core::AsyncApiProvider& filter, const Call& call) {
    // Needs a queue that holds no jobs of other calls, since RunAll would run those as well. Any
    // number of replies other than one comes back as a text such as "<replies: 0>", so a lost or
    // doubled reply fails the caller's comparison and shows the count.
    ResultCatcher catcher;
    // A call without input is sent with an empty struct, so the provider gets a value and not a
    // null pointer.
    filter.Invoke(std::make_shared<const MethodIdentifier>(call.interfaceName, call.methodName),
                  call.input ? call.input : Struct({}), ActivationFor(call.user),
                  catcher.Callback());
    // The check waits in the queue until this line, so the replies can be read only after it.
    jobs.RunAll();
    const auto replies = catcher.Replies();
    return replies.size() == 1 ? Describe(replies[0].result)
                               : "<replies: " + std::to_string(replies.size()) + ">";
  }

  JobQueue jobs;
  // Must stay declared before `next`: members are initialized in the order of their declaration,
  // and `next` takes a copy of this pointer.
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
  std::shared_ptr<NotingProvider> next = std::make_shared<NotingProvider>(observer);
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

// Each row is one way a decision can end. The rows share one filter, and the observer and the
// notes of the next provider are cleared between them, so each row sees only its own record.
TEST_F(DecisionReportingTest, EveryOutcomeGivesExactlyOneRecordWithItsFields) {
  struct Case {
    const char* name;
    Call call;
    DecisionOutcome outcome;
    std::string reasonId;
    // Kept apart from the list because an empty list has two meanings. For "nothing required" the
    // requirements were worked out and there are none (true, {}); for "operation not found" they
    // were not worked out at all (false, {}).
    bool hasRequirements;
    std::vector<std::string> requirements;
    // True only in the row where the checker named what is lacking. The call without a user has
    // requirements but no missing ones.
    bool hasMissing;
    std::vector<std::string> missing;
  };
  // Bob's row shows the two lists side by side: he needs kCharge and kAccount, holds the first,
  // and so only kAccount is missing. The row with the number 4111 fails while the account is read
  // from the input, which is why it has no requirements.
  const std::vector<Case> cases = {
      {"allowed",
       {"shop.orders.Billing", "charge", "alice", Charge(Str("acct-7"))},
       DecisionOutcome::Allowed,
       "",
       true,
       {kCharge, kAccount},
       false,
       {}},
      {"package default",
       {"shop.legacy.Store", "get", "alice", nullptr},
       DecisionOutcome::Allowed,
       "",
       true,
       {"Legacy.Use on shop.legacy.Store.get (package_default)"},
       false,
       {}},
      {"unauthorized",
       {"shop.orders.Billing", "charge", "bob", Charge(Str("acct-7"))},
       DecisionOutcome::Unauthorized,
       "zeto.authz.error.no.privs",
       true,
       {kCharge, kAccount},
       true,
       {kAccount}},
      {"no user",
       {"shop.orders.Billing", "charge", nullptr, Charge(Str("acct-7"))},
       DecisionOutcome::NoUser,
       "zeto.authz.error.no.user",
       true,
       {kCharge, kAccount},
       false,
       {}},
      {"argument extraction",
       {"shop.orders.Billing", "charge", "alice", Charge(Int(4111))},
       DecisionOutcome::ArgumentExtraction,
       "zeto.authz.error.extract.args",
       false,
       {},
       false,
       {}},
      {"operation not found",
       {"shop.orders.Nope", "op", "alice", nullptr},
       DecisionOutcome::OperationNotFound,
       "zeto.authentication.metadata.required",
       false,
       {},
       false,
       {}},
      {"anonymous operation",
       {"shop.legacy.Health", "check", nullptr, nullptr},
       DecisionOutcome::AnonymousOperation,
       "",
       false,
       {},
       false,
       {}},
      {"nothing required",
       {"shop.orders.Billing", "status", "alice", nullptr},
       DecisionOutcome::NothingRequired,
       "",
       true,
       {},
       false,
       {}},
  };
  const auto filter = Filter(DecisionReporting{observer, nullptr, Enforcement::Enforce});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    observer->Clear();
    next->recordsAtForward.clear();
    // The reply is left unchecked here, as this test is about the record; other tests compare the
    // replies.
    Run(*filter, c.call);
    const std::vector<Kept> records = observer->Records();
    // Stops the test if the count is off, because the next line reads the first record.
    ASSERT_EQ(1u, records.size());
    const Kept& record = records[0];
    EXPECT_EQ(DecisionFilter::Authorization, record.filter);
    EXPECT_EQ(std::string(c.call.interfaceName) + "." + c.call.methodName, record.operation);
    // A call without authentication data is recorded with an empty user.
    EXPECT_EQ(c.call.user ? c.call.user : "", record.user);
    EXPECT_EQ(c.outcome, record.outcome);
    // Refusals count as enforced too: with Enforcement::Enforce the outcome in the record is what
    // happened to the call.
    EXPECT_TRUE(record.enforced);
    EXPECT_EQ(c.reasonId, record.reasonId);
    EXPECT_EQ(c.hasRequirements, record.hasRequirements);
    EXPECT_EQ(c.requirements, record.requirements);
    EXPECT_EQ(c.hasMissing, record.hasMissing);
    EXPECT_EQ(c.missing, record.missing);
    // The fixture's observer asks for the time, so even a decision without a privilege check must
    // show some. The counterpart is the observer with wantsTime false, which gets 0.
    EXPECT_GT(record.elapsed.count(), 0);
    EXPECT_FALSE(record.hasCandidate);
    // A forwarded call is reported before it reaches the next provider.
    const bool forwarded = Zeto::Authz::Observe::IsForwarding(c.outcome);
    // The expected list has one entry of value 1 for a forwarded call and no entry for a refused
    // one. The comparison thus checks three things at once: whether the call was forwarded, that
    // it was forwarded once, and that its record was there first.
    EXPECT_EQ(forwarded ? std::vector<std::size_t>{1} : std::vector<std::size_t>{},
              next->recordsAtForward);
  }
}

// The filter is called on the test's thread while the queue is run on another, so the thread kept
// in the record tells which of the two reported.
TEST_F(DecisionReportingTest, ACheckedCallIsReportedOnTheThreadThatRunsTheCheck) {
  const auto quiet = std::make_shared<RecordingObserver>(/*wantsTime=*/false);
  const auto filter = Filter(DecisionReporting{quiet, nullptr, Enforcement::Enforce});
  ResultCatcher catcher;
  filter->Invoke(std::make_shared<const MethodIdentifier>("shop.orders.Billing", "charge"),
                 Charge(Str("acct-7")), ActivationFor("alice"), catcher.Callback());
  EXPECT_TRUE(quiet->Records().empty());  // not decided before the check runs
  // Written by the worker and read after the join, which orders the two accesses; no lock is
  // needed.
  std::thread::id jobThread;
  std::thread worker([&] {
    jobThread = std::this_thread::get_id();
    jobs.RunAll();
  });
  worker.join();
  const auto records = quiet->Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(jobThread, records[0].thread);
  EXPECT_EQ(0, records[0].elapsed.count());  // the observer asked for no time
}

// This filter asks only whether there is a user, so the charge is called without an account and
// alice's grants play no part.
TEST_F(DecisionReportingTest, RequireUserFilterReportsItsThreeOutcomes) {
  // Only shop.orders.Billing is listed and the default is off, so shop.legacy.Health needs no user
  // and its call without one goes through as NothingRequired.
  auto config = std::make_shared<RequireUserConfig>(
      RequireUserConfig{{"shop.orders.Billing"}, {}, /*requiredByDefault=*/false});
  const auto filter = std::make_shared<RequireUserAuthz>(
      jobs.Executor(), config, next, nullptr,
      DecisionReporting{observer, nullptr, Enforcement::Enforce});
  const struct {
    Call call;
    DecisionOutcome outcome;
    const char* reasonId;
    const char* result;
  } cases[] = {
      {{"shop.orders.Billing", "charge", "alice", nullptr}, DecisionOutcome::Allowed, "", "done"},
      {{"shop.orders.Billing", "charge", nullptr, nullptr},
       DecisionOutcome::NoUser,
       "zeto.authz.error.no.user",
       "com.brenex.zeto.std.errors.unauthorized"},
      {{"shop.legacy.Health", "check", nullptr, nullptr},
       DecisionOutcome::NothingRequired,
       "",
       "done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.interfaceName);
    observer->Clear();
    EXPECT_EQ(c.result, Run(*filter, c.call));
    const auto records = observer->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(DecisionFilter::RequireUser, records[0].filter);
    EXPECT_EQ(std::string(c.call.interfaceName) + "." + c.call.methodName, records[0].operation);
    EXPECT_EQ(c.outcome, records[0].outcome);
    EXPECT_EQ(c.reasonId, records[0].reasonId);
    // Holds for the allowed call as well: this filter works with no privileges and so has none to
    // report.
    EXPECT_FALSE(records[0].hasRequirements);
  }
}

// Secrets are put at the account path, beside it and below spec, and the whole log is searched for
// them afterwards. The log may show the object that a path extracted, as that is what the decision
// was about.
TEST_F(DecisionReportingTest, TheDecisionLogCarriesNoSecretAndNoInputValueThatIsNoObject) {
  std::ostringstream out;
  // The log writes into `out`, which is declared first and so outlives both the log and the filter
  // that holds it.
  const auto log = std::make_shared<Zeto::Authz::Observe::DecisionLog>(out);
  const auto filter = Filter(DecisionReporting{log, nullptr, Enforcement::Enforce});
  const auto secret = [](const char* text) { return Zeto::Data::SecretValue::GetInstance(text); };
  const Call calls[] = {
      // A secret where the path expects the object: refused, never shown.
      {"shop.orders.Billing", "charge", "alice", Charge(secret("s3cr3t-at-path"))},
      // A number at the path, which the refusal's message quotes.
      {"shop.orders.Billing", "charge", "alice",
       Struct({{"spec", Struct({{"account", Int(4111111111111111)}})},
               {"card", secret("s3cr3t-beside")}})},
      // Allowed: the object the path extracted is the only input value shown.
      {"shop.orders.Billing", "charge", "alice",
       Struct({{"spec", Struct({{"account", Str("acct-7")}, {"pin", secret("s3cr3t-pin")}})},
               {"note", Str("free-text-note")}})},
      {"shop.orders.Billing", "charge", nullptr, Charge(secret("s3cr3t-no-user"))},
  };
  for (const Call& call : calls) Run(*filter, call);

  const std::string text = out.str();
  // All the secrets above contain "s3cr3t", so one search covers the four of them. The number and
  // the note are input values that are not secret but still have no place in the log.
  for (const char* hidden : {"s3cr3t", "4111111111111111", "free-text-note", "<secret>"}) {
    EXPECT_EQ(std::string::npos, text.find(hidden)) << hidden << " in\n" << text;
  }
  std::istringstream lines(text);
  int count = 0;
  std::vector<std::string> outcomes;
  // Each line is parsed by itself, which fails if a record is spread over several lines or if a
  // value breaks the JSON.
  for (std::string line; std::getline(lines, line); ++count) {
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(line.c_str()).HasParseError()) << line;
    outcomes.push_back(document["outcome"].GetString());
  }
  EXPECT_EQ(4, count);
  // The last call has neither a user nor a readable account and is logged as argument_extraction,
  // so the input is read before the user is looked at.
  EXPECT_EQ((std::vector<std::string>{"argument_extraction", "argument_extraction", "allowed",
                                      "argument_extraction"}),
            outcomes);
  // Without this the searches above would also pass for a log that leaves out the objects
  // altogether.
  EXPECT_NE(std::string::npos, text.find("\"object\":\"acct-7\""));
}

// Enforced: Grants(). Candidate: alice loses Account.Use, bob gains it, and
// the candidate's model declares shop.orders.Nope.
TEST_F(DecisionReportingTest, ACandidateIsReportedExactlyWhereItDecidesOtherwise) {
  PrivilegeMap candidateMap = Grants();
  candidateMap["acct-7"].erase("alice");
  candidateMap["acct-7"]["bob"] = {"Account.Use"};
  auto candidateModel = Model();
  // With a scheme for the service the candidate knows the operation, and as no privilege is
  // declared for it, the outcome changes from OperationNotFound to NothingRequired. A candidate
  // can thus differ by its model as well as by its grants.
  candidateModel->authnSchemas.serviceSchemes["shop.orders.Nope"] = {"basic"};
  const auto candidate =
      std::make_shared<PublishedServingState>(State(candidateModel, candidateMap));

  struct Case {
    Call call;
    // When false, the two fields below are not compared, and their empty values in the rows are
    // only fillers.
    bool differs;
    DecisionOutcome candidateOutcome;
    std::vector<std::string> candidateMissing;
  };
  // The first three rows differ in both directions: alice would be newly refused, bob and the call
  // to Nope newly let through. In the others both states come to the same outcome: carol holds
  // nothing in either, a call without a user is refused by both, and the last two do not touch
  // acct-7.
  const std::vector<Case> cases = {
      {{"shop.orders.Billing", "charge", "alice", Charge(Str("acct-7"))},
       true,
       DecisionOutcome::Unauthorized,
       {kAccount}},
      {{"shop.orders.Billing", "charge", "bob", Charge(Str("acct-7"))},
       true,
       DecisionOutcome::Allowed,
       {}},
      {{"shop.orders.Nope", "op", "alice", nullptr}, true, DecisionOutcome::NothingRequired, {}},
      {{"shop.orders.Billing", "charge", "carol", Charge(Str("acct-7"))}, false, {}, {}},
      {{"shop.orders.Billing", "charge", nullptr, Charge(Str("acct-7"))}, false, {}, {}},
      {{"shop.orders.Billing", "status", "alice", nullptr}, false, {}, {}},
      {{"shop.legacy.Store", "get", "alice", nullptr}, false, {}, {}},
  };

  // What is enforced is what a filter without a candidate does.
  JobQueue plainJobs;
  const auto plainNext = std::make_shared<NextProvider>();
  // Built from a model and a checker directly, with no reporting. It has its own queue and next
  // provider, so its calls can be counted apart from those of the filter under test.
  const auto plain = std::make_shared<AsyncAuthzFilter>(
      plainJobs.Executor(), plainNext, Model(),
      PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(Grants()), nullptr);
  const auto filter = Filter(DecisionReporting{observer, candidate, Enforcement::Enforce});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call.methodName) + " " + (c.call.user ? c.call.user : "-"));
    observer->Clear();
    const std::string result = Run(*filter, c.call);
    ResultCatcher catcher;
    plain->Invoke(std::make_shared<const MethodIdentifier>(c.call.interfaceName, c.call.methodName),
                  c.call.input ? c.call.input : Struct({}), ActivationFor(c.call.user),
                  catcher.Callback());
    plainJobs.RunAll();
    ASSERT_EQ(1u, catcher.Replies().size());
    // The reply must be the same in the rows that differ, too. Bob is still refused although the
    // candidate would allow him.
    EXPECT_EQ(Describe(catcher.Replies()[0].result), result);

    const auto records = observer->Records();
    ASSERT_EQ(1u, records.size());
    // A candidate that agrees leaves no trace in the record, so hasCandidate by itself marks a
    // difference.
    EXPECT_EQ(c.differs, records[0].hasCandidate);
    if (c.differs) {
      EXPECT_EQ(c.candidateOutcome, records[0].candidateOutcome);
      EXPECT_EQ(c.candidateMissing, records[0].candidateMissing);
    }
  }
  // Both sides forward three calls: alice's charge, status and get. This has to be compared before
  // the filter below runs, because that one forwards to the same `next`.
  EXPECT_EQ(plainNext->Calls().size(), next->Calls().size());

  // A candidate that is the enforced state never differs.
  const auto same = Filter(
      DecisionReporting{observer, std::make_shared<PublishedServingState>(State(Model(), Grants())),
                        Enforcement::Enforce});
  observer->Clear();
  for (const auto& c : cases) Run(*same, c.call);
  for (const Kept& record : observer->Records()) EXPECT_FALSE(record.hasCandidate);
  // Guards the loop above, which would pass without checking anything if no record had been made.
  EXPECT_EQ(cases.size(), observer->Records().size());
}

// A candidate checker that keeps its completion and answers after it
// returned (against its contract): the candidate has no verdict to compare,
// and what is enforced does not change.
class LateChecker : public Zeto::Authz::PrivilegeChecker {
 public:
  // Returns without calling `completion`, so the caller has no answer when it goes on. The method
  // is const in the interface, which is why the fields below are mutable.
  void AsyncValidate(const std::string&, const std::shared_ptr<Zeto::Core::AsyncActivation>&,
                     const std::vector<Zeto::Authz::MethodCollectionPrivilege>&,
                     const Completion& completion) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(completion);
  }
  // The list is swapped out under the lock and the completions run after it is released. A
  // completion that led back into AsyncValidate would otherwise wait for a mutex its own thread
  // holds. A second call finds the list empty and answers nothing twice.
  void AnswerAll() {
    std::vector<Completion> kept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kept.swap(kept_);
    }
    for (const Completion& completion : kept) completion(nullptr, nullptr);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<Completion> kept_;
};

TEST_F(DecisionReportingTest, ACandidateCheckerThatAnswersLateIsNotCompared) {
  // The test keeps its own pointer to the checker so that it can let it answer once the call is
  // over.
  const auto late = std::make_shared<LateChecker>();
  const auto candidate = std::make_shared<PublishedServingState>(ServingState::Make(Model(), late));
  const auto filter = Filter(DecisionReporting{observer, candidate, Enforcement::Enforce});
  // The reply arrives although the candidate has not answered, so the enforced decision does not
  // wait for it.
  EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized zeto.authz.error.no.privs(Account.Use)",
            Run(*filter, {"shop.orders.Billing", "charge", "bob", Charge(Str("acct-7"))}));
  late->AnswerAll();  // after the call was decided and reported
  // Read after the late answer, so that a second record or a changed one would be seen here.
  const auto records = observer->Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(DecisionOutcome::Unauthorized, records[0].outcome);
  EXPECT_FALSE(records[0].hasCandidate);
}

// The first call is allowed and the other four are refused, each for a different reason. All must
// reach the next provider, and the records must still tell the refusals apart.
TEST_F(DecisionReportingTest, DryRunForwardsEveryCallAndReportsTheRefusals) {
  const Call calls[] = {
      {"shop.orders.Billing", "charge", "alice", Charge(Str("acct-7"))},
      {"shop.orders.Billing", "charge", "bob", Charge(Str("acct-7"))},
      {"shop.orders.Billing", "charge", nullptr, Charge(Str("acct-7"))},
      {"shop.orders.Billing", "charge", "alice", Charge(Int(1))},
      {"shop.orders.Nope", "op", "alice", nullptr},
  };
  const auto filter =
      Filter(DecisionReporting{observer, nullptr, Enforcement::DryRunForwardRefusedCalls});
  // Looks at the log before any call is made, so the line must come from making the filter.
  // find(...) == 0 is true only for a line that starts with the text, and adds 1 for it.
  EXPECT_EQ(1u, [&] {
    std::size_t lines = 0;
    for (const std::string& line : logger->Lines()) {
      lines += line.find("3:AsyncFullAuthzFilter: DRY RUN") == 0;
    }
    return lines;
  }());
  for (const Call& call : calls) EXPECT_EQ("done", Run(*filter, call));
  EXPECT_EQ(5u, next->Calls().size());
  const auto records = observer->Records();
  ASSERT_EQ(5u, records.size());
  // An allowed call is marked as enforced even in a dry run, since it is treated just as it was
  // decided. Only a refusal that was not carried out has the flag off.
  EXPECT_TRUE(records[0].enforced);
  EXPECT_EQ(DecisionOutcome::Allowed, records[0].outcome);
  const DecisionOutcome refusals[] = {DecisionOutcome::Unauthorized, DecisionOutcome::NoUser,
                                      DecisionOutcome::ArgumentExtraction,
                                      DecisionOutcome::OperationNotFound};
  // Starts at 1 because record 0 is the allowed call; record 1 belongs to refusals[0], and so on
  // up to record 4 and refusals[3].
  for (std::size_t i = 1; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(refusals[i - 1], records[i].outcome);
    EXPECT_FALSE(records[i].enforced);
  }

  // The require-user filter too.
  auto config = std::make_shared<RequireUserConfig>(RequireUserConfig{{}, {}, true});
  const auto requireUser = std::make_shared<RequireUserAuthz>(
      jobs.Executor(), config, next, nullptr,
      DecisionReporting{observer, nullptr, Enforcement::DryRunForwardRefusedCalls});
  observer->Clear();
  EXPECT_EQ("done", Run(*requireUser, {"a.B", "c", nullptr, nullptr}));
  ASSERT_EQ(1u, observer->Records().size());
  EXPECT_FALSE(observer->Records()[0].enforced);
}

// Forwarding refused calls with nobody to report them to would drop the protection unnoticed, so
// the filter falls back to enforcing. The test takes one refusal by the checker and one for an
// unknown operation.
TEST_F(DecisionReportingTest, DryRunWithoutAnObserverEnforces) {
  const auto filter =
      Filter(DecisionReporting{nullptr, nullptr, Enforcement::DryRunForwardRefusedCalls});
  EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized zeto.authz.error.no.privs(Account.Use)",
            Run(*filter, {"shop.orders.Billing", "charge", "bob", Charge(Str("acct-7"))}));
  EXPECT_EQ(
      "com.brenex.zeto.std.errors.operation_not_found "
      "zeto.authentication.metadata.required(shop.orders.Nope.op)",
      Run(*filter, {"shop.orders.Nope", "op", "alice", nullptr}));
  // Neither call got through, which the replies alone would not prove.
  EXPECT_TRUE(next->Calls().empty());
  const auto lines = logger->Lines();
  ASSERT_FALSE(lines.empty());
  // The first line of the logger, which was empty before the filter was made. It tells the
  // operator that the dry run asked for is not in effect.
  EXPECT_EQ(
      "3:AsyncFullAuthzFilter: a dry run needs an observer to report to: every decision is "
      "enforced",
      lines[0]);
}

}  // namespace
