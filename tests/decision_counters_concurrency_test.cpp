// SPDX-License-Identifier: Apache-2.0
// Counters counted from many threads at once are exact once the threads are
// done, whatever the number of stripes (one stripe: every thread shares it).
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/observe/decision_counters.h"

namespace {

using Zeto::Authz::Observe::DecisionCounters;
using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionOutcome;
using Zeto::Authz::Observe::DecisionRecord;

// Eight threads send 20000 decisions each to one set of counters, and the snapshot taken
// afterwards is compared cell by cell with a tally made on a single thread. Operation, filter and
// outcome all follow from the thread number and the step, so both sides can compute them
// independently. The whole run repeats with 1, 4 and 16 stripes and fresh counters each time.
TEST(DecisionCountersConcurrencyTest, CountsAreExactAfterEightThreads) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 20000;
  const std::vector<std::string> operations = {"a.B.c", "a.B.d", "a.B.e"};
  for (const unsigned stripes : {1u, 4u, 16u}) {
    SCOPED_TRACE(stripes);
    DecisionCounters counters(operations, stripes);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&counters, &operations, t] {
        for (int i = 0; i < kCalls; ++i) {
          DecisionRecord record;
          // Adding t shifts each thread's start: thread 0 begins with a.B.c, thread 1 with a.B.d.
          // With eight threads on three operations, several still count the same one.
          record.operation = operations[(t + i) % operations.size()];
          record.outcome = i % 2 == 0 ? DecisionOutcome::Allowed : DecisionOutcome::Unauthorized;
          // The periods 3, 2 and 5 share no factor, so every 30 steps of a thread cover all twelve
          // combinations.
          record.filter = i % 5 == 0 ? DecisionFilter::RequireUser : DecisionFilter::Authorization;
          counters.OnDecision(record);
          // A snapshot while others count sees no more than was counted.
          if (t == 0 && i % 5000 == 0) {
            // Only an upper bound can be checked here, because how far the other threads have come
            // is unknown.
            const auto partial = counters.Snapshot();
            EXPECT_LE(partial.Total(DecisionOutcome::Allowed) +
                          partial.Total(DecisionOutcome::Unauthorized),
                      static_cast<std::uint64_t>(kThreads) * kCalls);
          }
        }
      });
    }
    // The exact comparison is valid only after every thread has been joined.
    for (std::thread& thread : threads) thread.join();

    // Expected counts, computed the same way on one thread.
    std::uint64_t expected[3][2][2] = {};
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kCalls; ++i) {
        // The indexes are operation, filter (1 is RequireUser) and outcome (1 is Unauthorized).
        // For t = 1 and i = 5 this is [0][1][1]: a.B.c, RequireUser, Unauthorized.
        ++expected[(t + i) % 3][i % 5 == 0 ? 1 : 0][i % 2 == 0 ? 0 : 1];
      }
    }
    const auto counts = counters.Snapshot();
    for (std::size_t op = 0; op < operations.size(); ++op) {
      for (int filter = 0; filter < 2; ++filter) {
        for (int outcome = 0; outcome < 2; ++outcome) {
          EXPECT_EQ(expected[op][filter][outcome],
                    counts.Count(
                        filter == 0 ? DecisionFilter::Authorization : DecisionFilter::RequireUser,
                        operations[op],
                        outcome == 0 ? DecisionOutcome::Allowed : DecisionOutcome::Unauthorized));
        }
      }
    }
    // With each cell already exact, an equal total shows that nothing was counted beyond the
    // twelve cells.
    EXPECT_EQ(static_cast<std::uint64_t>(kThreads) * kCalls,
              counts.Total(DecisionOutcome::Allowed) + counts.Total(DecisionOutcome::Unauthorized));
  }
}

}  // namespace
