// SPDX-License-Identifier: Apache-2.0
// One filter driven from many threads through a thread-pool executor, with
// the real checker at both detail levels: every call gets exactly one
// answer, and the right one, also when the filter is destroyed while its
// jobs are still queued.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/privilege_checker_impl.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"
#include "thread_pool.h"

namespace {

using namespace TestSupport;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Core::MethodIdentifier;

enum class Kind {
  kAnonymous,        // no metadata, allowed anonymously
  kNoMetadata,       // no metadata, not allowed anonymously
  kNoPrivileges,     // nothing required, no user
  kNoUser,           // privileges required, no user
  kAllowed,          // the user holds everything
  kAllowedOptional,  // holds everything; two optional paths reach nothing
  kRefused,          // lacks Account.Use on the account
  kUnknownObject,    // the account is not in the privilege data at all
  kBadArgument,      // the account is an integer
};
constexpr int kKinds = 9;

struct Call {
  std::shared_ptr<const MethodIdentifier> method;
  Zeto::Data::DataValuePtr input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  bool forwardedAtOnce;  // answered inside Invoke, no job
};

Call MakeCall(Kind kind) {
  using ShopModel::Charge;
  using TestValues::Int;
  using TestValues::Str;
  const auto id = [](const char* interfaceName, const char* methodName) {
    return std::make_shared<const MethodIdentifier>(interfaceName, methodName);
  };
  switch (kind) {
    case Kind::kAnonymous:
      return {id("shop.legacy.Health", "check"), Charge(Int(1)), ActivationFor(nullptr), true};
    case Kind::kNoMetadata:
      return {id("shop.legacy.Admin", "drop"), Charge(Str("acct-1")), ActivationFor("u1"), false};
    case Kind::kNoPrivileges:
      return {id("shop.orders.Billing", "status"), Charge(Int(1)), ActivationFor(nullptr), true};
    case Kind::kNoUser:
      return {id("shop.orders.Billing", "charge"), Charge(Str("acct-1")), ActivationFor(nullptr),
              false};
    case Kind::kAllowed:
      return {id("shop.orders.Billing", "charge"), Charge(Str("acct-1")), ActivationFor("u1"),
              false};
    case Kind::kAllowedOptional:
      return {id("shop.orders.Billing", "tag"), Charge(Str("acct-1")), ActivationFor("u1"), false};
    case Kind::kRefused:
      return {id("shop.orders.Billing", "charge"), Charge(Str("acct-1")), ActivationFor("u2"),
              false};
    case Kind::kUnknownObject:
      return {id("shop.orders.Billing", "charge"), Charge(Str("acct-9")), ActivationFor("u1"),
              false};
    case Kind::kBadArgument:
      return {id("shop.orders.Billing", "charge"), Charge(Int(7)), ActivationFor("u1"), false};
  }
  return {};
}

// What the call must be answered with: "done" when forwarded, else the
// error's name and its message ids with their arguments.
std::string Expected(Kind kind, InfoLevel level) {
  const std::string unauthorized = "com.brenex.zeto.std.errors.unauthorized";
  switch (kind) {
    case Kind::kAnonymous:
    case Kind::kNoPrivileges:
    case Kind::kAllowed:
    case Kind::kAllowedOptional:
      return "done";
    case Kind::kNoMetadata:
      return "com.brenex.zeto.std.errors.operation_not_found "
             "zeto.authentication.metadata.required(shop.legacy.Admin.drop)";
    case Kind::kNoUser:
      return unauthorized + " zeto.authz.error.no.user()";
    case Kind::kRefused:
    case Kind::kUnknownObject:
      return level == InfoLevel::VerdictOnly
                 ? unauthorized
                 : unauthorized + " zeto.authz.error.no.privs(Account.Use)";
    case Kind::kBadArgument:
      return unauthorized + " zeto.authz.error.extract.args(IntegerValue not supported)";
  }
  return "";
}

// The answers one call received.
struct Answers {
  std::atomic<int> count{0};
  std::mutex mutex;
  std::string first;
};

std::shared_ptr<Zeto::Authz::PrivilegeChecker> MakeChecker(InfoLevel level) {
  Zeto::Authz::PrivilegeMap map;
  map["shop.orders.Billing.charge"]["u1"] = {"Billing.Charge"};
  map["shop.orders.Billing.charge"]["u2"] = {"Billing.Charge"};
  map["shop.orders.Billing.tag"]["u1"] = {"Billing.Tag"};
  map["acct-1"]["u1"] = {"Account.Use"};
  if (level == InfoLevel::VerdictOnly) {
    return Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(map);
  }
  return Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(map);
}

// Drives one filter from kThreads threads; with `held`, no job runs until
// every Invoke has returned and the filter is gone.
void RunMix(InfoLevel level, bool held) {
  constexpr int kThreads = 8;
  constexpr int kCallsPerThread = 180;
  ThreadPool pool(4, held);
  const auto next = std::make_shared<NextProvider>();
  auto filter =
      std::make_shared<AsyncAuthzFilter>(pool.Executor(), next, ShopModel::MakeModel(),
                                         MakeChecker(level), std::make_shared<RecordingLogger>());
  const std::weak_ptr<AsyncAuthzFilter> watch = filter;

  std::vector<Answers> answers(kThreads * kCallsPerThread);
  std::vector<std::thread> drivers;
  for (int t = 0; t < kThreads; ++t) {
    drivers.emplace_back([&, t, filter] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        const int index = t * kCallsPerThread + i;
        const Call call = MakeCall(static_cast<Kind>((index + t) % kKinds));
        Answers* slot = &answers[index];
        filter->Invoke(
            call.method, call.input, call.activation,
            [slot](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
                   const Zeto::Progress&, const Zeto::Core::AsyncApiResultCb::Continuation&) {
              if (slot->count.fetch_add(1) == 0) {
                std::lock_guard<std::mutex> lock(slot->mutex);
                slot->first = Describe(result);
              }
            });
      }
    });
  }
  for (std::thread& driver : drivers) driver.join();
  filter.reset();
  EXPECT_TRUE(watch.expired());

  if (held) {
    EXPECT_GT(pool.Queued(), 0u);
    for (std::size_t index = 0; index < answers.size(); ++index) {
      const int t = static_cast<int>(index) / kCallsPerThread;
      const Kind kind = static_cast<Kind>((static_cast<int>(index) + t) % kKinds);
      EXPECT_EQ(MakeCall(kind).forwardedAtOnce ? 1 : 0, answers[index].count.load())
          << "call " << index;
    }
    pool.Release();
  }
  pool.WaitIdle();

  int forwarded = 0;
  for (std::size_t index = 0; index < answers.size(); ++index) {
    const int t = static_cast<int>(index) / kCallsPerThread;
    const Kind kind = static_cast<Kind>((static_cast<int>(index) + t) % kKinds);
    const std::string expected = Expected(kind, level);
    if (expected == "done") ++forwarded;
    ASSERT_EQ(1, answers[index].count.load()) << "call " << index;
    std::lock_guard<std::mutex> lock(answers[index].mutex);
    ASSERT_EQ(expected, answers[index].first) << "call " << index;
  }
  EXPECT_EQ(static_cast<std::size_t>(forwarded), next->Calls().size());
}

TEST(AsyncAuthzFilterConcurrencyTest, ManyThreadsEachCallAnsweredOnceAndRightly) {
  for (const InfoLevel level : {InfoLevel::VerdictOnly, InfoLevel::MissingPrivileges}) {
    SCOPED_TRACE(level == InfoLevel::VerdictOnly ? "verdict only" : "missing privileges");
    RunMix(level, /*held=*/false);
  }
}

TEST(AsyncAuthzFilterConcurrencyTest, FilterDestroyedWhileItsJobsAreQueued) {
  for (const InfoLevel level : {InfoLevel::VerdictOnly, InfoLevel::MissingPrivileges}) {
    SCOPED_TRACE(level == InfoLevel::VerdictOnly ? "verdict only" : "missing privileges");
    RunMix(level, /*held=*/true);
  }
}

}  // namespace
