// SPDX-License-Identifier: Apache-2.0
// Serving states: their lookups answer as the model's own, a published state
// is what new calls are decided against while calls in flight keep theirs,
// an allowed call counts no reference on what other calls share, and the
// reload functions publish only what loaded.
#include "authz/filter/serving_state.h"

#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_data_json_parser.h"
#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/reload_serving_state.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "authz/privilege_checker_impl.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"
#include "two_states.h"

namespace {

using namespace TestSupport;
using Zeto::BaseMessage;
using Zeto::Authz::AuthzInfo;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::PrivilegeMap;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::ReloadMetadata;
using Zeto::Authz::Filter::ReloadPrivileges;
using Zeto::Authz::Filter::ServingState;

// Tests the path from a model and a checker, paired in a ServingState, through
// PublishedServingState to the filter that decides calls by it. The filter takes the published
// state during Invoke and leaves a check job in the queue; the answer comes when the job runs, so
// tests act between the two, publishing or counting references. User u2 may not charge under state
// A but may under B, so u2's answer tells which state decided. The reload tests feed documents
// from streams and expect one swapped half on success, or the same state object on failure.
std::shared_ptr<Zeto::Authz::PrivilegeChecker> AnyChecker() {
  return Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(PrivilegeMap());
}

// Turns messages into plain strings, such as "earlier: kept", so that two lists compare in order
// and a mismatch prints readably; any other field of a message is not compared.
std::vector<std::string> Ids(const std::list<BaseMessage>& messages) {
  std::vector<std::string> ids;
  for (const BaseMessage& message : messages)
    ids.push_back(message.id + ": " + message.defaultMessage);
  return ids;
}

TEST(ServingStateTest, MakeNeedsAModelAndAChecker) {
  EXPECT_EQ(nullptr, ServingState::Make(nullptr, AnyChecker()));
  EXPECT_EQ(nullptr, ServingState::Make(std::make_shared<AuthzInfo>(), nullptr));
  // An empty model and a checker with no grants will do: what Make refuses is a null pointer, and
  // it keeps the two pointers it was given.
  const auto model = std::make_shared<AuthzInfo>();
  const auto checker = AnyChecker();
  const auto state = ServingState::Make(model, checker);
  ASSERT_NE(nullptr, state);
  EXPECT_EQ(model, state->GetAuthzInfo());
  EXPECT_EQ(checker, state->GetPrivilegeChecker());
}

TEST(ServingStateTest, FindSchemesAnswersAsFindSchema) {
  const auto model = std::make_shared<AuthzInfo>();
  Zeto::Authz::AuthnSchemasConfig& config = model->authnSchemas;
  config.operationSchemes["a.b.c.Disks.list"] = {"op"};
  config.serviceSchemes["a.b.c.Disks"] = {"service"};
  // The empty key is here for operations without a dot, such as "list", and for the empty
  // operation, which name no interface.
  config.serviceSchemes[""] = {"empty service"};
  config.packageSchemes["a.b"] = {"package a.b"};
  config.packageSchemes["x"] = {"package x"};
  config.packageSchemes["x.y.Z"] = {"never: an interface is no package"};
  const auto state = ServingState::Make(model, AnyChecker());
  // No expected answer is written down here. The model's FindSchema supplies it for each
  // operation, so a change to one lookup alone fails on any row where the two then differ.
  for (const char* operation :
       {"a.b.c.Disks.list", "a.b.c.Disks.other", "a.b.c.Other.list", "a.b.Other.list", "x.y.Z.list",
        "x.y.Z.list.more", "q.Disks.list", "Disks.list", "list", "",
        "a.b.c.very.long.interface.name.beyond.any.small.buffer.Disks.list"}) {
    SCOPED_TRACE(operation);
    // The seed shows up in the comparison if FindSchema reports a match without replacing the
    // vector's content.
    std::vector<std::string> expected{"untouched"};
    const bool found = config.FindSchema(operation, expected);
    const std::vector<std::string>* schemes = state->FindSchemes(operation);
    ASSERT_EQ(found, schemes != nullptr);
    if (found) {
      EXPECT_EQ(expected, *schemes);
    }
  }
}

TEST(ServingStateTest, FindPackageTakesTheFirstOfANameAlsoAfterTheListChanged) {
  const auto model = std::make_shared<AuthzInfo>();
  // The name a.b stands at index 0 and again at 2, and index 0 must win; the empty name is an
  // ordinary key at index 1.
  for (const char* name : {"a.b", "", "a.b", "c"}) {
    Zeto::Authz::Package package;
    package.name = name;
    model->packages.push_back(package);
  }
  const auto state = ServingState::Make(model, AnyChecker());
  EXPECT_EQ(&model->packages[0], state->FindPackage("a.b"));
  EXPECT_EQ(&model->packages[1], state->FindPackage(""));
  EXPECT_EQ(nullptr, state->FindPackage("a"));
  // A model changed after the state was made (which it must not be) is
  // still looked up as the model would, not through a stale index.
  Zeto::Authz::Package late;
  late.name = "late";
  model->packages.push_back(late);
  EXPECT_EQ(&model->packages.back(), state->FindPackage("late"));
  EXPECT_EQ(&model->packages[0], state->FindPackage("a.b"));
}

TEST(PublishedServingStateTest, NullIsRefusedAndNothingChanges) {
  PublishedServingState published(TwoStates::StateA());
  const auto before = published.Current();
  // The typed null picks the overload that takes a finished state; the lambda below picks the one
  // that builds the next state from the current one.
  EXPECT_FALSE(published.Publish(std::shared_ptr<const ServingState>()));
  EXPECT_FALSE(
      published.Publish([](const std::shared_ptr<const ServingState>&) { return nullptr; }));
  EXPECT_EQ(before, published.Current());
  EXPECT_EQ(before.get(), published.CurrentForThisThread().get());

  const auto next = TwoStates::StateB();
  EXPECT_TRUE(published.Publish(next));
  EXPECT_EQ(next, published.Current());
  // This thread already asked once, above, so whatever it keeps for itself from then must give way
  // to the new publication.
  EXPECT_EQ(next.get(), published.CurrentForThisThread().get());
}

// Starts each test with state A published and a filter without a logger. The filter is declared
// last because its initializer uses jobs, next and published.
class ServingFilterTest : public ::testing::Test {
 protected:
  void Charge(const char* user) {
    filter->Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                   ActivationFor(user), catcher.Callback());
  }
  std::string LastAnswer() {
    const std::vector<Reply> replies = catcher.Replies();
    return replies.empty() ? "<none>" : Describe(replies.back().result);
  }

  JobQueue jobs;
  ResultCatcher catcher;
  std::shared_ptr<NextProvider> next = std::make_shared<NextProvider>();
  std::shared_ptr<PublishedServingState> published =
      std::make_shared<PublishedServingState>(TwoStates::StateA());
  std::shared_ptr<AsyncAuthzFilter> filter =
      std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, published, nullptr);
};

TEST_F(ServingFilterTest, NewCallsTakeTheNewStateCallsInFlightKeepTheirs) {
  // One catcher per call, since both calls are the same charge by the same user and differ only in
  // when they were made.
  ResultCatcher first, second;
  const auto input = ShopModel::Charge(TestValues::Str("acct-1"));
  // Decided against A (refused), once its job runs.
  filter->Invoke(TwoStates::Charge(), input, ActivationFor("u2"), first.Callback());
  ASSERT_TRUE(published->Publish(TwoStates::StateB()));
  // Against B: allowed.
  filter->Invoke(TwoStates::Charge(), input, ActivationFor("u2"), second.Callback());
  // Both jobs are still waiting, so the state was chosen during Invoke. Looking it up when the job
  // runs would have both answered by B.
  ASSERT_EQ(2u, jobs.size());
  jobs.RunAll();
  ASSERT_EQ(1u, first.Replies().size());
  ASSERT_EQ(1u, second.Replies().size());
  EXPECT_EQ(TwoStates::kRefusedA, Describe(first.Replies()[0].result));
  EXPECT_EQ(TwoStates::kDone, Describe(second.Replies()[0].result));
}

// An allowed call's job and its records hold the checker, the next provider,
// the logger and the model's privilege lists through this thread's owners:
// the counts that every thread's calls would share do not move.
TEST_F(ServingFilterTest, AnAllowedCallCountsNoReferenceOthersShare) {
  const auto logger = std::make_shared<RecordingLogger>();
  const auto state = published->Current();
  filter = std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, published, logger);
  Charge("u1");  // the first call on this thread makes its owners
  jobs.RunAll();

  const auto& method = state->GetAuthzInfo()->packages[0].methods.at("shop.orders.Billing.charge");
  // Counts are compared with these baselines, not with fixed numbers. They are read after the
  // first call has made this thread's owners, which would otherwise show up as a change; no other
  // thread runs, so use_count is exact.
  const long stateCount = state.use_count(),
             checkerCount = state->GetPrivilegeChecker().use_count();
  const long nextCount = next.use_count(), loggerCount = logger.use_count();
  const long modelCount = state->GetAuthzInfo().use_count();
  const long ownCount = method.privileges.use_count(),
             paramCount = method.paramPrivileges.begin()->second.use_count();
  // Left in the queue while the counts are read: once the job has run, a reference it had taken
  // could be gone again and go unnoticed.
  Charge("u1");
  ASSERT_EQ(1u, jobs.size());  // the check job waits, holding what it needs
  EXPECT_EQ(stateCount, state.use_count());
  EXPECT_EQ(checkerCount, state->GetPrivilegeChecker().use_count());
  EXPECT_EQ(nextCount, next.use_count());
  EXPECT_EQ(loggerCount, logger.use_count());
  EXPECT_EQ(modelCount, state->GetAuthzInfo().use_count());
  EXPECT_EQ(ownCount, method.privileges.use_count());
  EXPECT_EQ(paramCount, method.paramPrivileges.begin()->second.use_count());
  jobs.RunAll();
  EXPECT_EQ(TwoStates::kDone, LastAnswer());
  EXPECT_EQ(2u, next->Calls().size());
}

// A checker that keeps the records it was given keeps the model's lists (and
// so the model) alive, but not the state that holds the checker: no cycle.
TEST(ServingFilterRecordsTest, ACheckerThatKeepsRecordsDoesNotKeepItsState) {
  JobQueue jobs;
  const auto checker = std::make_shared<FakeChecker>();
  // Moved into published below, so that the test itself keeps no owner and watch expires as soon
  // as the last other one lets go.
  std::shared_ptr<const ServingState> first =
      ServingState::Make(TwoStates::Model("Charge.A"), checker);
  const std::weak_ptr<const ServingState> watch = first;
  const auto published = std::make_shared<PublishedServingState>(std::move(first));
  AsyncAuthzFilter filter(jobs.Executor(), std::make_shared<NextProvider>(), published, nullptr);
  ResultCatcher catcher;
  filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                ActivationFor("u1"), catcher.Callback());
  jobs.RunAll();
  ASSERT_EQ(1u, checker->Checks().size());
  ASSERT_TRUE(published->Publish(TwoStates::StateB()));
  EXPECT_TRUE(watch.expired());
  // The record still reads the list after its state is gone, so it owns what it points to.
  EXPECT_EQ("Charge.A", checker->Checks()[0].privileges[0].privileges->front());
}

// The records the checker gets are the model's lists themselves.
TEST(ServingFilterRecordsTest, TheCheckerGetsTheModelsOwnLists) {
  JobQueue jobs;
  const auto checker = std::make_shared<FakeChecker>();
  const auto model = TwoStates::Model("Charge.A");
  AsyncAuthzFilter filter(jobs.Executor(), std::make_shared<NextProvider>(), model, checker,
                          nullptr);
  ResultCatcher catcher;
  filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                ActivationFor("u1"), catcher.Callback());
  jobs.RunAll();
  const auto checks = checker->Checks();
  ASSERT_EQ(1u, checks.size());
  ASSERT_EQ(2u, checks[0].privileges.size());
  const auto& method = model->packages[0].methods.at("shop.orders.Billing.charge");
  // Raw addresses are compared because an equal copy would pass a comparison by content. Record 0
  // is the operation's own list, record 1 the list for the parameter path.
  EXPECT_EQ(method.privileges.get(), checks[0].privileges[0].privileges.get());
  EXPECT_EQ(method.paramPrivileges.begin()->second.get(), checks[0].privileges[1].privileges.get());
  // The object id of the second record comes from the input: the account value that the path
  // names.
  EXPECT_EQ("acct-1", checks[0].privileges[1].objectId);
  EXPECT_EQ("charge.spec.account", checks[0].privileges[1].path);
}

// The executor runs a job once; one that runs it again answers nothing twice.
TEST_F(ServingFilterTest, AJobRunTwiceAnswersOnce) {
  std::function<void()> job;
  // This executor only stores the job, so the test decides how often it runs.
  filter = std::make_shared<AsyncAuthzFilter>(
      [&job](std::function<void()> handed) { job = std::move(handed); }, next, published, nullptr);
  Charge("u1");
  ASSERT_TRUE(job);
  job();
  job();
  EXPECT_EQ(1u, catcher.Replies().size());
  EXPECT_EQ(1u, next->Calls().size());
}

// Gives u2 the two privileges model A asks for, one on the operation and one on the account, so
// u2's refusal under A turns into success.
const char kGrantsB[] = R"([
  {"obj": "shop.orders.Billing.charge", "user": "u2", "privs": ["Charge.A"]},
  {"obj": "acct-1", "user": "u2", "privs": ["Account.Use"]}
])";

TEST_F(ServingFilterTest, ReloadedPrivilegesAreServedWithTheSameModel) {
  const auto before = published->Current();
  std::list<BaseMessage> messages;
  std::istringstream grants(kGrantsB);
  ASSERT_TRUE(ReloadPrivileges(*published, grants, InfoLevel::MissingPrivileges, messages));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(before->GetAuthzInfo(), published->Current()->GetAuthzInfo());
  EXPECT_NE(before->GetPrivilegeChecker(), published->Current()->GetPrivilegeChecker());
  Charge("u2");
  jobs.RunAll();
  EXPECT_EQ(TwoStates::kDone, LastAnswer());
}

TEST_F(ServingFilterTest, AFailedPrivilegeReloadChangesNothing) {
  const auto before = published->Current();
  const struct {
    const char* name;
    const char* document;
  } cases[] = {
      {"not JSON", "[{"},
      {"empty", ""},
      {"an entry without privs", R"([{"obj": "acct-1", "user": "u2"}])"},
      {"not an array", R"({"obj": "acct-1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::list<BaseMessage> messages{BaseMessage{"earlier", "kept", {}}};
    std::istringstream stream(c.document);
    EXPECT_FALSE(ReloadPrivileges(*published, stream, InfoLevel::VerdictOnly, messages));
    // The messages are the loader's, after what the list held.
    std::list<BaseMessage> loaders{BaseMessage{"earlier", "kept", {}}};
    PrivilegeMap map;
    // A second stream over the same text, since the first one has been read by the reload.
    std::istringstream again(c.document);
    Zeto::Authz::AuthzDataJsonParser::Load(again, map, loaders);
    EXPECT_EQ(Ids(loaders), Ids(messages));
    EXPECT_EQ(before, published->Current());
  }
  // A maker that gives no checker publishes nothing either.
  std::list<BaseMessage> messages;
  // These grants load without errors, as the test above shows, so the null checker is the one
  // reason for the refusal.
  std::istringstream grants(kGrantsB);
  EXPECT_FALSE(ReloadPrivileges(
      *published, grants, [](PrivilegeMap&&) { return nullptr; }, messages));
  EXPECT_EQ(before, published->Current());
  Charge("u2");
  jobs.RunAll();
  EXPECT_EQ(TwoStates::kRefusedA, LastAnswer());
}

// Asks for Charge.B where model A asks for Charge.A, so the user's answer shows which model
// decided.
const char kMetadataB[] = R"({
  "privilege": {"component": {"name": "shop",
    "shop.orders.Billing": {"charge": ["Charge.B"], "charge.spec.account": ["Account.Use"]}}},
  "authentication": {"component": {"name": "shop",
    "schemes": {"basic": {"authenticationScheme": "basic"}},
    "services": {"shop.orders.Billing": ["basic"]}}}
})";

TEST_F(ServingFilterTest, ReloadedMetadataIsServedWithTheSameCheckerAndSettings) {
  const auto before = published->Current();
  // kMetadataB says nothing of anonymous operations, so finding this value in the new model proves
  // the reload took it from the old one.
  before->GetAuthzInfo()->authnSchemas.anonymousOperations = {"shop.status.Health.get"};
  const auto logger = std::make_shared<RecordingLogger>();
  std::list<BaseMessage> messages;
  std::istringstream metadata(kMetadataB);
  ASSERT_TRUE(ReloadMetadata(*published, metadata, logger, messages));
  const auto after = published->Current();
  EXPECT_EQ(before->GetPrivilegeChecker(), after->GetPrivilegeChecker());
  EXPECT_NE(before->GetAuthzInfo(), after->GetAuthzInfo());
  EXPECT_EQ("none", after->GetAuthzInfo()->authnSchemas.noAuthenticationScheme);
  EXPECT_EQ(before->GetAuthzInfo()->authnSchemas.anonymousOperations,
            after->GetAuthzInfo()->authnSchemas.anonymousOperations);
  EXPECT_FALSE(logger->Lines().empty());  // the loader's progress lines
  // Model B with checker A: u1 lacks Charge.B.
  Charge("u1");
  jobs.RunAll();
  EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized zeto.authz.error.no.privs(Charge.B)",
            LastAnswer());
}

TEST_F(ServingFilterTest, AFailedMetadataReloadChangesNothing) {
  const auto before = published->Current();
  for (const char* document : {"{", R"({"privilege": []})", ""}) {
    SCOPED_TRACE(document);
    std::list<BaseMessage> messages;
    std::istringstream stream(document);
    EXPECT_FALSE(ReloadMetadata(*published, stream, nullptr, messages));
    std::list<BaseMessage> loaders;
    std::istringstream again(document);
    // Loads into a throwaway model to get the messages the loader alone would give for this
    // document.
    Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(again, std::make_shared<AuthzInfo>(),
                                                       nullptr, loaders);
    EXPECT_EQ(Ids(loaders), Ids(messages));
    EXPECT_EQ(before, published->Current());
  }
  // Of several documents, one that fails stops the reload.
  std::istringstream good(kMetadataB), bad("{");
  std::list<BaseMessage> messages;
  // The valid document comes first, so it may already have been read when the second fails; still
  // nothing of it is served.
  EXPECT_FALSE(ReloadMetadata(*published, {&good, &bad}, nullptr, messages));
  // No document at all is refused as well, so an empty list cannot replace the served model with
  // an empty one.
  EXPECT_FALSE(ReloadMetadata(*published, std::vector<std::istream*>{}, nullptr, messages));
  EXPECT_EQ(before, published->Current());
}

}  // namespace
