// SPDX-License-Identifier: Apache-2.0
// Publishing serving states while calls run: every call is answered once,
// as one whole state answers it; a replaced state is freed once the calls
// that hold it are done, whatever the threads that called it do afterwards;
// a failed reload changes nothing that is served.
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/reload_serving_state.h"
#include "authz/filter/serving_state.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"
#include "thread_pool.h"
#include "two_states.h"

namespace {

using namespace TestSupport;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::ServingState;

// The answers one call got.
struct Answers {
  std::atomic<int> count{0};
  std::mutex mutex;
  std::string first;
};

Zeto::Core::AsyncApiResultCb Into(Answers* slot) {
  return [slot](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
                const Zeto::Progress&, const Zeto::Core::AsyncApiResultCb::Continuation&) {
    if (slot->count.fetch_add(1) == 0) {
      std::lock_guard<std::mutex> lock(slot->mutex);
      slot->first = Describe(result);
    }
  };
}

// A charge of acct-1 by u1 (allowed by both states) or by u2 (refused by A,
// allowed by B).
void Charge(AsyncAuthzFilter& filter, const char* user, Answers* slot) {
  filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                ActivationFor(user), Into(slot));
}

TEST(ServingStateConcurrencyTest, EachCallIsAnsweredOnceByOneWholeState) {
  constexpr int kThreads = 8;
  constexpr int kCallsPerThread = 400;
  ThreadPool pool(4, /*held=*/false);
  const auto published = std::make_shared<PublishedServingState>(TwoStates::StateA());
  const auto next = std::make_shared<NextProvider>();
  AsyncAuthzFilter filter(pool.Executor(), next, published, nullptr);

  std::atomic<bool> calling{true};
  std::atomic<int> publications{0};
  std::thread publisher([&] {
    bool b = true;
    while (calling.load()) {
      EXPECT_TRUE(published->Publish(b ? TwoStates::StateB() : TwoStates::StateA()));
      b = !b;
      ++publications;
      std::this_thread::yield();
    }
  });
  std::vector<Answers> answers(kThreads * kCallsPerThread);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        const int index = t * kCallsPerThread + i;
        Charge(filter, index % 2 == 0 ? "u1" : "u2", &answers[index]);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  calling = false;
  publisher.join();
  pool.WaitIdle();

  EXPECT_GT(publications.load(), 1);
  int refused = 0;
  for (std::size_t index = 0; index < answers.size(); ++index) {
    SCOPED_TRACE("call " + std::to_string(index));
    ASSERT_EQ(1, answers[index].count.load());
    std::lock_guard<std::mutex> lock(answers[index].mutex);
    if (index % 2 == 0) {
      EXPECT_EQ(TwoStates::kDone, answers[index].first);  // a mixture would refuse it
    } else if (answers[index].first != TwoStates::kDone) {
      EXPECT_EQ(TwoStates::kRefusedA, answers[index].first);
      ++refused;
    }
  }
  EXPECT_EQ(answers.size() - refused, next->Calls().size());
}

// Calls on several threads take the state; their jobs wait. Publishing
// another state does not free it while the jobs hold it; once they are done
// it is freed, although the threads that called it are still alive and call
// no more.
TEST(ServingStateConcurrencyTest, ReplacedStateIsFreedWhenItsCallsAreDone) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "jobs pending at the publication" : "no job pending");
    ThreadPool pool(2, /*held=*/pending);
    std::shared_ptr<const ServingState> first = TwoStates::StateA();
    const std::weak_ptr<const ServingState> watch = first;
    const auto published = std::make_shared<PublishedServingState>(std::move(first));
    AsyncAuthzFilter filter(pool.Executor(), std::make_shared<NextProvider>(), published, nullptr);

    constexpr int kThreads = 4;
    std::vector<Answers> answers(kThreads);
    std::mutex mutex;
    std::condition_variable changed;
    int called = 0;
    bool finish = false;
    std::vector<std::thread> idlers;
    for (int t = 0; t < kThreads; ++t) {
      idlers.emplace_back([&, t] {
        Charge(filter, "u1", &answers[t]);
        std::unique_lock<std::mutex> lock(mutex);
        ++called;
        changed.notify_all();
        changed.wait(lock, [&] { return finish; });  // stays alive, calls no more
      });
    }
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return called == kThreads; });
    }
    if (!pending) pool.WaitIdle();

    ASSERT_TRUE(published->Publish(TwoStates::StateB()));
    if (pending) {
      EXPECT_FALSE(watch.expired());  // the queued jobs hold it
      pool.Release();
      pool.WaitIdle();
    }
    EXPECT_TRUE(watch.expired());
    for (Answers& answer : answers) EXPECT_EQ(1, answer.count.load());

    {
      std::lock_guard<std::mutex> lock(mutex);
      finish = true;
    }
    changed.notify_all();
    for (std::thread& idler : idlers) idler.join();
  }
}

// A thread that called a filter and stays alive holds nothing of it once the
// filter is gone: not its state, not its next provider.
TEST(ServingStateConcurrencyTest, IdleThreadsKeepNothingOfAFilterThatIsGone) {
  ThreadPool pool(1, /*held=*/false);
  auto next = std::make_shared<NextProvider>();
  const std::weak_ptr<NextProvider> nextWatch = next;
  std::shared_ptr<const ServingState> state = TwoStates::StateA();
  const std::weak_ptr<const ServingState> stateWatch = state;
  auto filter =
      std::make_shared<AsyncAuthzFilter>(pool.Executor(), std::move(next), state->GetAuthzInfo(),
                                         state->GetPrivilegeChecker(), nullptr);
  state.reset();

  Answers answer;
  std::mutex mutex;
  std::condition_variable changed;
  bool called = false, finish = false;
  std::thread idler([&] {
    Charge(*filter, "u1", &answer);
    std::unique_lock<std::mutex> lock(mutex);
    called = true;
    changed.notify_all();
    changed.wait(lock, [&] { return finish; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return called; });
  }
  pool.WaitIdle();
  EXPECT_EQ(1, answer.count.load());
  filter.reset();
  EXPECT_TRUE(nextWatch.expired());
  EXPECT_TRUE(stateWatch.expired());
  {
    std::lock_guard<std::mutex> lock(mutex);
    finish = true;
  }
  changed.notify_all();
  idler.join();
}

// Reloads that fail, run while calls are served, leave the state that is
// served as it was: every call keeps the answers of state A.
TEST(ServingStateConcurrencyTest, FailedReloadsWhileCallsRunChangeNothing) {
  constexpr int kThreads = 8;
  constexpr int kCallsPerThread = 200;
  ThreadPool pool(4, /*held=*/false);
  const auto published = std::make_shared<PublishedServingState>(TwoStates::StateA());
  const std::shared_ptr<const ServingState> served = published->Current();
  AsyncAuthzFilter filter(pool.Executor(), std::make_shared<NextProvider>(), published, nullptr);

  std::atomic<bool> calling{true};
  std::thread reloader([&] {
    while (calling.load()) {
      std::list<Zeto::BaseMessage> messages;
      std::istringstream privileges("[{\"obj\": \"acct-1\", \"user\": \"u2\"}]");  // no "privs"
      EXPECT_FALSE(Zeto::Authz::Filter::ReloadPrivileges(*published, privileges,
                                                         InfoLevel::MissingPrivileges, messages));
      std::istringstream metadata("{\"privilege\": ");
      EXPECT_FALSE(Zeto::Authz::Filter::ReloadMetadata(*published, metadata, nullptr, messages));
      std::this_thread::yield();
    }
  });
  std::vector<Answers> answers(kThreads * kCallsPerThread);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        const int index = t * kCallsPerThread + i;
        Charge(filter, index % 2 == 0 ? "u1" : "u2", &answers[index]);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  calling = false;
  reloader.join();
  pool.WaitIdle();

  EXPECT_EQ(served, published->Current());
  for (std::size_t index = 0; index < answers.size(); ++index) {
    SCOPED_TRACE("call " + std::to_string(index));
    ASSERT_EQ(1, answers[index].count.load());
    std::lock_guard<std::mutex> lock(answers[index].mutex);
    EXPECT_EQ(index % 2 == 0 ? TwoStates::kDone : TwoStates::kRefusedA, answers[index].first);
  }
}

}  // namespace
