// SPDX-License-Identifier: Apache-2.0
// Replaced serving states handed to RetiredStates are freed on the thread
// that calls Release, never on a calling thread, and never while a call
// still holds them: a call that took a state before it was replaced is
// answered from it, and only the next Release after that frees it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/retired_states.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_checker.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"
#include "two_states.h"

namespace {

using namespace TestSupport;
using Zeto::Authz::PrivilegeChecker;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::RetiredStates;
using Zeto::Authz::Filter::ServingState;

// The threads on which checkers were destroyed.
struct Destructions {
  std::mutex mutex;
  std::vector<std::thread::id> threads;
};

// A checker of state A or B that records the thread it is destroyed on.
class WatchedChecker : public PrivilegeChecker {
 public:
  WatchedChecker(bool b, Destructions& destructions)
      : inner_(TwoStates::Checker(b)), destructions_(destructions) {}
  ~WatchedChecker() override {
    const std::lock_guard<std::mutex> lock(destructions_.mutex);
    destructions_.threads.push_back(std::this_thread::get_id());
  }
  void AsyncValidate(const std::string& user,
                     const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
                     const std::vector<Zeto::Authz::MethodCollectionPrivilege>& privileges,
                     const Completion& completion) const override {
    inner_->AsyncValidate(user, activation, privileges, completion);
  }

 private:
  std::shared_ptr<PrivilegeChecker> inner_;
  Destructions& destructions_;
};

std::shared_ptr<const ServingState> Watched(bool b, Destructions& destructions) {
  return ServingState::Make(TwoStates::Model(b ? "Charge.B" : "Charge.A"),
                            std::make_shared<WatchedChecker>(b, destructions));
}

std::string Charge(AsyncAuthzFilter& filter, const char* user, JobQueue* jobs) {
  ResultCatcher catcher;
  filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                ActivationFor(user), catcher.Callback());
  if (jobs) jobs->RunAll();
  return catcher.Replies().empty() ? std::string("<no reply>")
                                   : Describe(catcher.Replies().back().result);
}

TEST(RetiredStatesTest, AStateIsKeptWhileACallHoldsItAndFreedByTheNextRelease) {
  Destructions destructions;
  auto published = std::make_shared<PublishedServingState>(Watched(false, destructions));
  JobQueue jobs;
  AsyncAuthzFilter filter(jobs.Executor(), std::make_shared<NextProvider>(), published, nullptr);
  RetiredStates retired;

  // A call takes state A; its check job waits in the queue.
  ResultCatcher inFlight;
  filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                ActivationFor("u2"), inFlight.Callback());
  std::weak_ptr<const ServingState> watchA = published->Current();

  std::shared_ptr<const ServingState> before = published->Current();
  ASSERT_TRUE(published->Publish(Watched(true, destructions)));
  retired.Retire(std::move(before));
  retired.Retire(nullptr);           // ignored
  EXPECT_EQ(1u, retired.Release());  // the call still holds state A
  EXPECT_FALSE(watchA.expired());

  jobs.RunAll();  // the call is answered from state A, and lets go of it
  ASSERT_EQ(1u, inFlight.Replies().size());
  EXPECT_EQ(TwoStates::kRefusedA, Describe(inFlight.Replies().back().result));
  EXPECT_FALSE(watchA.expired());  // not freed by the call...
  EXPECT_EQ(0u, retired.Release());
  EXPECT_TRUE(watchA.expired());  // ...but here
  EXPECT_EQ(0u, retired.size());
  EXPECT_EQ(TwoStates::kDone, Charge(filter, "u2", &jobs));

  // A state that is still current is kept until it is replaced.
  retired.Retire(published->Current());
  EXPECT_EQ(1u, retired.Release());
  ASSERT_TRUE(published->Publish(Watched(false, destructions)));
  EXPECT_EQ(0u, retired.Release());
  const std::lock_guard<std::mutex> lock(destructions.mutex);
  EXPECT_EQ(2u, destructions.threads.size());
}

TEST(RetiredStatesConcurrencyTest, ReplacedStatesAreFreedOnTheReleasingThreadOnly) {
  Destructions destructions;
  auto published = std::make_shared<PublishedServingState>(Watched(false, destructions));
  // Each job runs at once, on the calling thread.
  AsyncAuthzFilter filter([](std::function<void()> job) { job(); },
                          std::make_shared<NextProvider>(), published, nullptr);
  RetiredStates retired;
  std::atomic<bool> stop{false};
  std::atomic<long> unexpected{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&] {
      while (!stop.load()) {
        // u1 may charge under either state; a call decided half against
        // each would be refused.
        if (Charge(filter, "u1", nullptr) != TwoStates::kDone) ++unexpected;
      }
    });
  }
  const std::thread::id releasing = std::this_thread::get_id();
  for (int round = 0; round < 200; ++round) {
    std::shared_ptr<const ServingState> before = published->Current();
    ASSERT_TRUE(published->Publish(Watched(round % 2 == 0, destructions)));
    retired.Retire(std::move(before));
    retired.Release();
    std::this_thread::yield();
  }
  stop = true;
  for (std::thread& caller : callers) caller.join();
  while (retired.Release() != 0) std::this_thread::yield();

  EXPECT_EQ(0, unexpected.load());
  const std::lock_guard<std::mutex> lock(destructions.mutex);
  EXPECT_EQ(200u, destructions.threads.size());
  for (const std::thread::id& thread : destructions.threads) EXPECT_EQ(releasing, thread);
}

}  // namespace
