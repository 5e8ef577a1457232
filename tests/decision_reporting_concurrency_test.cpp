// SPDX-License-Identifier: Apache-2.0
// Decisions of many threads at once through the authorization filter, with a
// candidate state beside the enforced one, counted by the counters: every
// count is exact once the threads are done.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/decision_reporting.h"
#include "authz/filter/serving_state.h"
#include "authz/observe/decision_counters.h"
#include "authz/privilege_checker_impl.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"

namespace {

using Zeto::Authz::InfoLevel;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeMap;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::DecisionReporting;
using Zeto::Authz::Filter::Enforcement;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::ServingState;
using Zeto::Authz::Observe::DecisionCounters;
using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionOutcome;

// Puts the grants of `map` beside a shop model of its own in one state. The test uses it for both
// sides, so the enforced and the candidate state differ in their grants alone.
std::shared_ptr<PublishedServingState> Published(PrivilegeMap map) {
  return std::make_shared<PublishedServingState>(
      ServingState::Make(ShopModel::MakeModel(),
                         PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(map)));
}

// Three kinds of call are mixed over all threads, so that threads raise the same counters at the
// same moment. A lost update would show as a count below the expected one.
TEST(DecisionReportingConcurrencyTest, CountersAreExactAfterEightThreadsOfCalls) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 3000;
  PrivilegeMap enforced;
  enforced["shop.orders.Billing.charge"]["alice"] = {"Billing.Charge"};
  enforced["acct-7"]["alice"] = {"Account.Use"};
  PrivilegeMap candidate;  // alice loses everything
  const auto model = ShopModel::MakeModel();
  const auto counters = DecisionCounters::ForModel(*model);
  const auto next = std::make_shared<TestSupport::NextProvider>();
  // The executor runs each job at once on the calling thread. No work is left in a queue, so
  // joining the threads is enough to know that the calls are decided.
  const auto filter = std::make_shared<AsyncAuthzFilter>(
      [](std::function<void()> job) { job(); }, next, Published(enforced), nullptr,
      DecisionReporting{counters, Published(candidate), Enforcement::Enforce});

  const auto method =
      std::make_shared<const Zeto::Core::MethodIdentifier>("shop.orders.Billing", "charge");
  const auto input = ShopModel::Charge(TestValues::Str("acct-7"));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those locals go away.
    threads.emplace_back([&, t] {
      const auto alice = TestSupport::ActivationFor("alice");
      const auto bob = TestSupport::ActivationFor("bob");
      const auto nobody = TestSupport::ActivationFor(nullptr);
      for (int i = 0; i < kCalls; ++i) {
        // Thread 0 starts with alice, thread 1 with bob, thread 2 with nobody, so different kinds
        // run side by side.
        const int kind = (t + i) % 3;
        filter->Invoke(
            method, input,
            kind == 0   ? alice
            : kind == 1 ? bob
                        : nobody,
            [](const std::shared_ptr<const Zeto::Core::MethodResult>&, const Zeto::Progress&,
               const Zeto::Core::AsyncApiResultCb::Continuation&) {});
      }
    });
  }
  // The snapshot below must come after this, or calls still running would be missing from it.
  for (std::thread& thread : threads) thread.join();

  // Counted with the same formula the threads use. Since 3000 is a multiple of 3, each thread
  // makes 1000 calls of each kind, so each entry ends at 8 * 1000 = 8000.
  std::uint64_t expected[3] = {};
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kCalls; ++i) ++expected[(t + i) % 3];
  }
  const auto counts = counters->Snapshot();
  const std::string charge = "shop.orders.Billing.charge";
  EXPECT_EQ(expected[0],
            counts.Count(DecisionFilter::Authorization, charge, DecisionOutcome::Allowed));
  EXPECT_EQ(expected[1],
            counts.Count(DecisionFilter::Authorization, charge, DecisionOutcome::Unauthorized));
  EXPECT_EQ(expected[2],
            counts.Count(DecisionFilter::Authorization, charge, DecisionOutcome::NoUser));
  // Only alice's calls are decided otherwise by the candidate.
  EXPECT_EQ(expected[0], counts.Differences(charge, /*newlyRefused=*/true));
  // Bob and the call without a user are refused by both states, and the empty candidate grants
  // nothing that the enforced state refuses.
  EXPECT_EQ(0u, counts.Differences(charge, /*newlyRefused=*/false));
  // The candidate refuses alice too, yet her calls must all arrive: its verdict is counted but not
  // enforced.
  EXPECT_EQ(expected[0], next->Calls().size());
}

}  // namespace
