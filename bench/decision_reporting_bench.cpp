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
// own, as a service's calls are.
//
//   BM_AllowedCall/setup:N    each set-up on its own, one thread
//   BM_InTurns                one thread, none, counters, candidate and log in
//                             turns of 256 calls each, so that all see the same
//                             load of a shared machine: the one-thread ratios
//   BM_Scaling/setup:N        none and counters at 1 thread and at as many as
//                             this process may run on
//   BM_ScalingInTurns         the same, each thread calling none and counters
//                             in turns: the scaling ratio with both under the
//                             same load
//
// After the runs the program prints the ratios, from the medians when run
// with --benchmark_repetitions. Run pinned, for example
//   taskset -c 0-14 bench/decision_reporting_bench --benchmark_repetitions=5
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <sched.h>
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
#include "median_counters.h"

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

// This thread's own call.
struct Call {
  std::shared_ptr<const Core::MethodIdentifier> method =
      std::make_shared<const Core::MethodIdentifier>("shop.orders7.Billing", "charge3");
  std::shared_ptr<const Data::DataValue> input;
  std::shared_ptr<Core::AsyncActivation> activation = std::make_shared<Core::AsyncActivation>();
  Core::AsyncApiResultCb resultCb = [](const std::shared_ptr<const Core::MethodResult>&,
                                       const Progress&,
                                       const Core::AsyncApiResultCb::Continuation&) {};
  Call() {
    auto spec = Data::StructValue::GetInstance("spec");
    spec->SetField("account", Data::StringValue::GetInstance("acct-7"));
    auto structure = Data::StructValue::GetInstance("input");
    structure->SetField("spec", spec);
    input = structure;
    activation->authnData =
        std::make_shared<const Core::AuthenticationData>(Core::AuthenticationData{"u1", "basic"});
  }
  void Through(const AsyncAuthzFilter& filter) const {
    const_cast<AsyncAuthzFilter&>(filter).Invoke(method, input, activation, resultCb);
  }
};

void BM_AllowedCall(benchmark::State& state) {
  const AsyncAuthzFilter& filter = *TheFilters().filters[static_cast<std::size_t>(state.range(0))];
  const Call call;
  const long before = forwardedOnThisThread;
  for (auto _ : state) call.Through(filter);
  if (forwardedOnThisThread - before != static_cast<long>(state.iterations())) {
    state.SkipWithError("call not forwarded");
  }
  state.SetItemsProcessed(state.iterations());
}

// One thread; none, counters, candidate and log in turns of 256 calls.
void BM_InTurns(benchmark::State& state) {
  const Filters& filters = TheFilters();
  const Call call;
  constexpr int kTurn = 256;
  constexpr std::size_t kSetups[] = {0, 1, 2, 3};
  double seconds[4] = {};
  long turns = 0;
  const long before = forwardedOnThisThread;
  for (auto _ : state) {
    for (std::size_t s = 0; s < 4; ++s) {
      const AsyncAuthzFilter& filter = *filters.filters[kSetups[s]];
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kTurn; ++i) call.Through(filter);
      seconds[s] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ++turns;
  }
  if (forwardedOnThisThread - before != turns * kTurn * 4)
    state.SkipWithError("call not forwarded");
  const double calls = static_cast<double>(turns) * kTurn;
  const char* names[] = {"none_ns", "counters_ns", "candidate_ns", "log_ns"};
  for (std::size_t s = 0; s < 4; ++s) state.counters[names[s]] = seconds[s] * 1e9 / calls;
  state.counters["counters_ratio"] = seconds[1] / seconds[0];
  state.counters["candidate_ratio"] = seconds[2] / seconds[0];
  state.counters["log_ratio"] = seconds[3] / seconds[0];
}

// Every thread: none and counters in turns of 256 calls, so that at each
// thread count both see the same load; the per-call times are averaged over
// the threads.
void BM_ScalingInTurns(benchmark::State& state) {
  const Filters& filters = TheFilters();
  const Call call;
  constexpr int kTurn = 256;
  double seconds[2] = {};
  long turns = 0;
  const long before = forwardedOnThisThread;
  for (auto _ : state) {
    for (std::size_t s = 0; s < 2; ++s) {
      const AsyncAuthzFilter& filter = *filters.filters[s];
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kTurn; ++i) call.Through(filter);
      seconds[s] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ++turns;
  }
  if (forwardedOnThisThread - before != turns * kTurn * 2)
    state.SkipWithError("call not forwarded");
  const double calls = static_cast<double>(turns) * kTurn;
  state.counters["none_ns"] =
      benchmark::Counter(seconds[0] * 1e9 / calls, benchmark::Counter::kAvgThreads);
  state.counters["counters_ns"] =
      benchmark::Counter(seconds[1] * 1e9 / calls, benchmark::Counter::kAvgThreads);
}

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// Prints the ratios after the runs, from the kept counters.
class RatioReporter : public Bench::MedianCountersReporter {
 public:
  void Summary(int cores) const {
    const auto inTurns = [this](int threads, const char* counter) {
      return Counter("BM_ScalingInTurns/real_time/threads:" + std::to_string(threads), counter);
    };
    std::printf("\nRatios (%s, %d cores available to this process)\n", Kind(), AvailableCores());
    const std::string turns = "BM_InTurns/real_time";
    std::printf(
        "  one thread, in turns: none %.1f ns, counters %.1f ns (%.3fx), candidate %.1f ns "
        "(%.3fx), log %.1f ns (%.3fx)\n",
        Counter(turns, "none_ns"), Counter(turns, "counters_ns"), Counter(turns, "counters_ratio"),
        Counter(turns, "candidate_ns"), Counter(turns, "candidate_ratio"), Counter(turns, "log_ns"),
        Counter(turns, "log_ratio"));
    const auto rate = [this](int setup, int threads) {
      return Counter("BM_Scaling/setup:" + std::to_string(setup) +
                         "/real_time/threads:" + std::to_string(threads),
                     "items_per_second");
    };
    const double noneOne = rate(0, 1), countersOne = rate(1, 1);
    const double noneMany = rate(0, cores), countersMany = rate(1, cores);
    if (noneOne > 0 && countersOne > 0) {
      const double noneScaling = noneMany / noneOne, countersScaling = countersMany / countersOne;
      std::printf(
          "  %d threads: none %.0f calls/s (%.2fx one thread), counters %.0f calls/s (%.2fx): "
          "counters keep %.3f of the scaling\n",
          cores, noneMany, noneScaling, countersMany, countersScaling,
          countersScaling / noneScaling);
    }
    const double none1 = inTurns(1, "none_ns"), counters1 = inTurns(1, "counters_ns");
    const double noneN = inTurns(cores, "none_ns"), countersN = inTurns(cores, "counters_ns");
    if (none1 > 0 && noneN > 0 && counters1 > 0 && countersN > 0) {
      std::printf(
          "  in turns, per call and thread: 1 thread none %.1f ns, counters %.1f ns; %d threads "
          "none %.1f ns (%.2fx scaling), counters %.1f ns (%.2fx): counters keep %.3f of the "
          "scaling\n",
          none1, counters1, cores, noneN, cores * none1 / noneN, countersN,
          cores * counters1 / countersN, (counters1 / countersN) / (none1 / noneN));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int cores = AvailableCores();
  benchmark::RegisterBenchmark("BM_AllowedCall", BM_AllowedCall)
      ->ArgName("setup")  // 0 none, 1 counters, 2 candidate, 3 log, 4 recording
      ->DenseRange(0, 4)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_InTurns", BM_InTurns)->UseRealTime();
  for (const int threads : {1, cores}) {
    benchmark::RegisterBenchmark("BM_Scaling", BM_AllowedCall)
        ->ArgName("setup")
        ->Arg(0)
        ->Arg(1)
        ->Threads(threads)
        ->UseRealTime();
  }
  for (const int threads : {1, cores}) {
    benchmark::RegisterBenchmark("BM_ScalingInTurns", BM_ScalingInTurns)
        ->Threads(threads)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheFilters();  // made once, before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary(cores);
  benchmark::Shutdown();
  return 0;
}
