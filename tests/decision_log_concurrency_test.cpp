// SPDX-License-Identifier: Apache-2.0
// Lines written from many threads at once never interleave: each parses on
// its own, and every decision has its line and an id of its own.
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "authz/observe/decision_log.h"

namespace {

using Zeto::Authz::Observe::DecisionLog;
using Zeto::Authz::Observe::DecisionOutcome;
using Zeto::Authz::Observe::DecisionRecord;

TEST(DecisionLogConcurrencyTest, LinesOfConcurrentDecisionsStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 2000;
  std::ostringstream out;
  DecisionLog log(out);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      const std::string user = "user-" + std::to_string(t);
      for (int i = 0; i < kCalls; ++i) {
        DecisionRecord record;
        record.operation = "a.B.c";
        record.user = user;
        record.outcome = i % 2 == 0 ? DecisionOutcome::Allowed : DecisionOutcome::NoUser;
        log.OnDecision(record);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::istringstream in(out.str());
  std::set<std::string> ids;
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(line.c_str()).HasParseError()) << line;
    ids.insert(document["id"].GetString());
  }
  EXPECT_EQ(kThreads * kCalls, lines);
  EXPECT_EQ(static_cast<std::size_t>(kThreads * kCalls), ids.size());
}

}  // namespace
