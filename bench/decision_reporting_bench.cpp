// SPDX-License-Identifier: Apache-2.0
// Decision reporting on the call path: one allowed call through the
// authorization filter (scheme lookup, the operation's privilege and one
// argument path, the check, the forwarding), with an executor that runs each
// job at once, in five set-ups of the same filter and documents:
//
//   none       no observer: what every filter without reporting does
//   counters   DecisionCounters as observer
//   candidate  DecisionCounters and a candidate state made from the same
//              documents: every call is decided twice
//   log        DecisionLog writing to a stream that drops what it gets
//   recording  an observer that only reads every field of the record
//
// Each thread calls with method identifiers, inputs and activations of its
// own, as a service's calls are. `none` and `counters` also run at 15
// threads, to compare how both scale. Run pinned, with repetitions:
//   taskset -c 0-14 bench/decision_reporting_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/decision_reporting.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/observe/decision_counters.h"
#include "authz/observe/decision_log.h"
#include "authz/privilege_checker_impl.h"
#include "framework/compound_values.h"
#include "framework/primitive_values.h"

namespace {

using namespace Zeto;
using Authz::Filter::AsyncAuthzFilter;
using Authz::Filter::DecisionReporting;
using Authz::Filter::Enforcement;
using Authz::Filter::PublishedServingState;
using Authz::Filter::ServingState;

thread_local long forwardedOnThisThread = 0;

class CountingProvider : public Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "CountingProvider"; }
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>&,
              const std::shared_ptr<const Data::DataValue>&,
              const std::shared_ptr<Core::AsyncActivation>&,
              const Core::AsyncApiResultCb&) override {
    ++forwardedOnThisThread;
  }
};

// Reads what an observer would, writes nothing shared.
class ReadingObserver : public Authz::Observe::DecisionObserver {
 public:
  void OnDecision(const Authz::Observe::DecisionRecord& record) override {
    std::size_t sum = record.operation.size() + record.user.size() + record.reasonId.size();
    if (record.requirements != nullptr) sum += record.requirements->size();
    benchmark::DoNotOptimize(sum);
  }
};

class DroppingBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  int_type overflow(int_type c) override { return c; }
};

Authz::PrivilegeList Privs(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

std::shared_ptr<const ServingState> State() {
  auto model = std::make_shared<Authz::AuthzInfo>();
  for (int p = 0; p < 20; ++p) {
    Authz::Package package;
    package.name = "shop.orders" + std::to_string(p);
    for (int m = 0; m < 20; ++m) {
      Authz::Method& method = package.methods[package.name + ".Billing.charge" + std::to_string(m)];
      method.privileges = Privs({"Billing.Charge"});
      method.paramPrivileges["charge" + std::to_string(m) + ".spec.account"] =
          Privs({"Account.Use"});
    }
    model->authnSchemas.serviceSchemes[package.name + ".Billing"] = {"basic"};
    model->packages.push_back(std::move(package));
  }
  Authz::PrivilegeMap map;
  map["shop.orders7.Billing.charge3"]["u1"] = {"Billing.Charge"};
  map["acct-7"]["u1"] = {"Account.Use"};
  return ServingState::Make(
      model, Authz::PrivilegeCheckerImpl<Authz::InfoLevel::VerdictOnly>::GetInstance(map));
}

struct Filters {
  std::shared_ptr<PublishedServingState> enforced =
      std::make_shared<PublishedServingState>(State());
  std::shared_ptr<Authz::Observe::DecisionCounters> counters =
      Authz::Observe::DecisionCounters::ForModel(*enforced->Current()->GetAuthzInfo());
  DroppingBuffer dropping;
  std::ostream dropped{&dropping};
  std::vector<std::shared_ptr<AsyncAuthzFilter>> filters;

  Filters() {
    const auto next = std::make_shared<CountingProvider>();
    const Authz::Filter::Executor inline_ = [](std::function<void()> job) { job(); };
    const auto make = [&](DecisionReporting reporting) {
      filters.push_back(
          std::make_shared<AsyncAuthzFilter>(inline_, next, enforced, nullptr, reporting));
    };
    make(DecisionReporting{});
    make(DecisionReporting{counters, nullptr, Enforcement::Enforce});
    make(DecisionReporting{counters, std::make_shared<PublishedServingState>(State()),
                           Enforcement::Enforce});
    make(DecisionReporting{std::make_shared<Authz::Observe::DecisionLog>(dropped), nullptr,
                           Enforcement::Enforce});
    make(DecisionReporting{std::make_shared<ReadingObserver>(), nullptr, Enforcement::Enforce});
  }
};

const Filters& TheFilters() {
  static const Filters filters;
  return filters;
}

void BM_AllowedCall(benchmark::State& state) {
  const AsyncAuthzFilter& filter = *TheFilters().filters[static_cast<std::size_t>(state.range(0))];
  // This thread's own call.
  const auto method =
      std::make_shared<const Core::MethodIdentifier>("shop.orders7.Billing", "charge3");
  auto spec = Data::StructValue::GetInstance("spec");
  spec->SetField("account", Data::StringValue::GetInstance("acct-7"));
  auto input = Data::StructValue::GetInstance("input");
  input->SetField("spec", spec);
  const std::shared_ptr<const Data::DataValue> inputValue = input;
  auto activation = std::make_shared<Core::AsyncActivation>();
  activation->authnData =
      std::make_shared<const Core::AuthenticationData>(Core::AuthenticationData{"u1", "basic"});
  const Core::AsyncApiResultCb resultCb = [](const std::shared_ptr<const Core::MethodResult>&,
                                             const Progress&,
                                             const Core::AsyncApiResultCb::Continuation&) {};

  const long before = forwardedOnThisThread;
  for (auto _ : state) {
    const_cast<AsyncAuthzFilter&>(filter).Invoke(method, inputValue, activation, resultCb);
  }
  if (forwardedOnThisThread - before != static_cast<long>(state.iterations())) {
    state.SkipWithError("call not forwarded");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllowedCall)
    ->ArgName("setup")  // 0 none, 1 counters, 2 candidate, 3 log, 4 recording
    ->DenseRange(0, 4)
    ->UseRealTime();
BENCHMARK(BM_AllowedCall)->ArgName("setup")->Arg(0)->Arg(1)->Threads(15)->UseRealTime();

}  // namespace
