// SPDX-License-Identifier: Apache-2.0
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/privilege_checker_impl.h"
#include "authz/privilege_index_checker.h"

namespace {

using Zeto::Authz::InfoLevel;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::PrivilegeChecker;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeIndexChecker;

// Runs one privilege checker from eight threads at once and counts the verdicts that differ from
// the expected one. The threads share the checker and two requirement lists, all read-only, and
// alternate between two users and between the two lists. The same body runs for both checker types
// at both information levels, through a template over checker and level.
std::shared_ptr<std::vector<std::string>> Names(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

// Many threads share one checker and one list of requirements; each call
// must still reach its own verdict.
template <template <InfoLevel> class Checker, InfoLevel L>
void CheckFromManyThreads() {
  const auto checker = Checker<L>::GetInstance({{"obj", {{"u1", {"A", "B"}}, {"u2", {"A"}}}}});
  // Only u1 holds both A and B, and the object "other" is not in the map, so the second record is
  // refused even though it requires nothing. Hence u1 with the first record alone passes, as for t
  // = 0, i = 1, and all other combinations are refused.
  const std::vector<MethodCollectionPrivilege> records{
      MethodCollectionPrivilege("obj", "pkg.I.m", "", Names({"B", "A"})),
      MethodCollectionPrivilege("other", "pkg.I.m", "m.arg", Names({}))};
  const std::vector<MethodCollectionPrivilege> own{records[0]};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      const std::string user = t % 2 == 0 ? "u1" : "u2";
      for (int i = 0; i < 200; ++i) {
        const bool all = i % 2 == 0;
        const bool expected = user == "u1" && !all;
        // A plain int is enough, because the callback is expected to run before AsyncValidate
        // returns; the check after the call counts a late or repeated callback as wrong.
        int calls = 0;
        checker->AsyncValidate(user, nullptr, all ? records : own,
                               [&](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                                   const PrivilegeChecker::FailedPrivileges&) {
                                 ++calls;
                                 if ((error == nullptr) != expected) ++wrong;
                               });
        if (calls != 1) ++wrong;
      }
    });
  }
  // The threads refer to locals of this function, so all must be joined before it returns and
  // before the total is read.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}

TEST(PrivilegeCheckerImplConcurrencyTest, OneCheckerServesManyThreadsAtBothLevels) {
  CheckFromManyThreads<PrivilegeCheckerImpl, InfoLevel::VerdictOnly>();
  CheckFromManyThreads<PrivilegeCheckerImpl, InfoLevel::MissingPrivileges>();
}

TEST(PrivilegeIndexCheckerConcurrencyTest, OneCheckerServesManyThreadsAtBothLevels) {
  CheckFromManyThreads<PrivilegeIndexChecker, InfoLevel::VerdictOnly>();
  CheckFromManyThreads<PrivilegeIndexChecker, InfoLevel::MissingPrivileges>();
}

}  // namespace
