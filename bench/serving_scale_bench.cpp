// SPDX-License-Identifier: Apache-2.0
// Serving at scale: allowed calls through the authorization filter on a model
// and privilege document of realistic size (200 packages, 20,000 operations,
// 200,000 grants to 5,000 users), with an executor that runs each job at
// once. Each thread calls from its own set of 1,024 calls spread over the
// data (its own method identifiers, inputs and activations, as a service's
// calls are).
//
//   BM_FilterAllowedCall   Invoke of the filter, at 1, 2, 4, 8 and as many
//                          threads as this process may run on
//   BM_CheckOnly           the read-only baseline: the privilege check alone
//                          (AsyncValidate on ready requirements, same map)
//   BM_HandWritten         the same lookups and checks done by hand with std
//                          containers on the same data: no filter, no job, no
//                          completion (at the same thread counts: a second
//                          read-only baseline, with the filter's lookups)
//   BM_OneThreadFilterAndHandWritten
//                          one thread, the two in turns of 256 calls: the
//                          one-thread ratio with both under the same load
//   BM_ReloadUnderLoad     8 threads calling for 4 s, in 50 ms windows that
//                          take turns publishing a new privilege state every
//                          10 ms and publishing nothing (kind:0 the same state
//                          again, kind:1 new states of one checker, kind:2
//                          new states of two checkers in turn)
//
// After the runs the program prints the ratios, from the medians when run
// with --benchmark_repetitions. Compare thread counts pinned, for example
// `taskset -c 0-14 bench/serving_scale_bench --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true`.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_checker_impl.h"
#include "framework/compound_values.h"
#include "framework/primitive_values.h"
#include "median_counters.h"

namespace {

using namespace Zeto;
using Authz::Filter::AsyncAuthzFilter;
using Authz::Filter::PublishedServingState;
using Authz::Filter::ServingState;

constexpr int kPackages = 200;
constexpr int kInterfacesPerPackage = 10;
constexpr int kMethodsPerInterface = 10;
constexpr int kUsers = 5000;
constexpr int kOperationsPerUser = 20;
constexpr int kAccountsPerUser = 20;  // 5,000 x 40 = 200,000 grants
constexpr int kAccounts = 50000;
constexpr int kCallsPerThread = 1024;

thread_local std::uint64_t forwardedOnThisThread = 0;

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

std::string PackageName(int p) { return "com.example.service" + std::to_string(p); }
std::string InterfaceName(int p, int i) {
  return PackageName(p) + ".Interface" + std::to_string(i);
}
std::string MethodName(int m) { return "operation" + std::to_string(m); }
std::string OwnPrivilege(int m) { return "Operation" + std::to_string(m % 7) + ".Use"; }

struct Grant {
  int package, interface, method, account;
};

// The documents and, per user, what the user may call.
struct World {
  std::shared_ptr<Authz::AuthzInfo> model = std::make_shared<Authz::AuthzInfo>();
  Authz::PrivilegeMap map;
  std::vector<std::vector<Grant>> allowed;  // per user
  std::shared_ptr<Authz::PrivilegeChecker> checker;
  std::shared_ptr<Authz::PrivilegeChecker> otherChecker;  // the same grants, another object

  World() {
    auto accountUse = std::make_shared<std::vector<std::string>>(1, "Account.Use");
    std::vector<Authz::PrivilegeList> own;
    for (int k = 0; k < 7; ++k) {
      own.push_back(std::make_shared<std::vector<std::string>>(1, OwnPrivilege(k)));
    }
    Authz::AuthnSchemasConfig& schemes = model->authnSchemas;
    schemes.noAuthenticationScheme = "none";
    for (int p = 0; p < kPackages; ++p) {
      Authz::Package package;
      package.name = PackageName(p);
      if (p % 4 == 0) package.defaultPrivileges = own[0];
      schemes.packageSchemes[package.name] = {"basic"};
      for (int i = 0; i < kInterfacesPerPackage; ++i) {
        const std::string interfaceName = InterfaceName(p, i);
        schemes.serviceSchemes[interfaceName] = {"basic", "token"};
        for (int m = 0; m < kMethodsPerInterface; ++m) {
          const std::string operationId = interfaceName + "." + MethodName(m);
          Authz::Method& method = package.methods[operationId];
          method.privileges = own[m % 7];
          method.paramPrivileges[MethodName(m) + ".spec.account"] = accountUse;
          if (m == 0) schemes.operationSchemes[operationId] = {"token"};
        }
      }
      model->packages.push_back(std::move(package));
    }

    std::mt19937 random(7);
    allowed.resize(kUsers);
    for (int u = 0; u < kUsers; ++u) {
      const std::string user = "user" + std::to_string(u);
      for (int g = 0; g < kOperationsPerUser; ++g) {
        Grant grant{static_cast<int>(random() % kPackages),
                    static_cast<int>(random() % kInterfacesPerPackage),
                    static_cast<int>(random() % kMethodsPerInterface),
                    static_cast<int>(random() % kAccounts)};
        map[InterfaceName(grant.package, grant.interface) + "." + MethodName(grant.method)][user]
            .push_back(OwnPrivilege(grant.method));
        allowed[u].push_back(grant);
      }
      for (int g = 0; g < kAccountsPerUser; ++g) {
        // The user's operations come with accounts the user may use.
        const int account =
            g < kOperationsPerUser ? allowed[u][g].account : static_cast<int>(random() % kAccounts);
        map["acct-" + std::to_string(account)][user].push_back("Account.Use");
      }
    }
    checker = Authz::PrivilegeCheckerImpl<Authz::InfoLevel::VerdictOnly>::GetInstance(map);
    otherChecker = Authz::PrivilegeCheckerImpl<Authz::InfoLevel::VerdictOnly>::GetInstance(map);
  }
};

const World& TheWorld() {
  static const World world;
  return world;
}

// One call of one thread: all its values are its own.
struct Call {
  std::shared_ptr<const Core::MethodIdentifier> method;
  std::shared_ptr<const Data::DataValue> input;
  std::shared_ptr<Core::AsyncActivation> activation;
  std::string user;
  std::string account;
  std::vector<Authz::MethodCollectionPrivilege> requirements;  // for the check alone
};

std::vector<Call> MakeCalls(unsigned seed) {
  const World& world = TheWorld();
  std::mt19937 random(seed);
  std::vector<Call> calls;
  calls.reserve(kCallsPerThread);
  for (int c = 0; c < kCallsPerThread; ++c) {
    const int u = static_cast<int>(random() % kUsers);
    const Grant& grant = world.allowed[u][random() % kOperationsPerUser];
    Call call;
    call.user = "user" + std::to_string(u);
    call.account = "acct-" + std::to_string(grant.account);
    call.method = std::make_shared<const Core::MethodIdentifier>(
        InterfaceName(grant.package, grant.interface), MethodName(grant.method));
    auto spec = Data::StructValue::GetInstance("spec");
    spec->SetField("account", Data::StringValue::GetInstance(call.account));
    auto input = Data::StructValue::GetInstance("input");
    input->SetField("spec", spec);
    call.input = input;
    call.activation = std::make_shared<Core::AsyncActivation>();
    call.activation->authnData = std::make_shared<const Core::AuthenticationData>(
        Core::AuthenticationData{call.user, "basic"});
    const std::string operationId = call.method->ToString();
    const Authz::Package& package = world.model->packages[grant.package];
    const Authz::Method& method = package.methods.at(operationId);
    call.requirements.emplace_back(operationId, operationId, std::string(), method.privileges);
    call.requirements.emplace_back(call.account, operationId,
                                   MethodName(grant.method) + ".spec.account",
                                   method.paramPrivileges.begin()->second);
    calls.push_back(std::move(call));
  }
  return calls;
}

const Core::AsyncApiResultCb& ResultCb() {
  static const Core::AsyncApiResultCb resultCb =
      [](const std::shared_ptr<const Core::MethodResult>&, const Progress&,
         const Core::AsyncApiResultCb::Continuation&) {};
  return resultCb;
}

void RunAtOnce(std::function<void()> job) { job(); }

std::shared_ptr<PublishedServingState> g_published;
std::shared_ptr<AsyncAuthzFilter> g_filter;

void MakeFilter() {
  const World& world = TheWorld();
  g_published =
      std::make_shared<PublishedServingState>(ServingState::Make(world.model, world.checker));
  g_filter = std::make_shared<AsyncAuthzFilter>(RunAtOnce, std::make_shared<CountingProvider>(),
                                                g_published, nullptr);
}

void BM_FilterAllowedCall(benchmark::State& state) {
  if (state.thread_index() == 0) MakeFilter();
  // Google Benchmark starts the threads' loops together, after setup.
  const std::vector<Call> calls = MakeCalls(100 + static_cast<unsigned>(state.thread_index()));
  const Core::AsyncApiResultCb resultCb = ResultCb();
  const std::uint64_t before = forwardedOnThisThread;
  std::size_t next = 0;
  for (auto _ : state) {
    const Call& call = calls[next];
    next = (next + 1) % calls.size();
    g_filter->Invoke(call.method, call.input, call.activation, resultCb);
  }
  if (forwardedOnThisThread - before != static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a call was not forwarded");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CheckOnly(benchmark::State& state) {
  const std::vector<Call> calls = MakeCalls(100 + static_cast<unsigned>(state.thread_index()));
  const Authz::PrivilegeChecker& checker = *TheWorld().checker;
  std::uint64_t authorized = 0;
  const Authz::PrivilegeChecker::Completion completion =
      [&authorized](const std::shared_ptr<const Data::ErrorValue>& error,
                    const Authz::PrivilegeChecker::FailedPrivileges&) {
        if (!error) ++authorized;
      };
  std::size_t next = 0;
  for (auto _ : state) {
    const Call& call = calls[next];
    next = (next + 1) % calls.size();
    checker.AsyncValidate(call.user, call.activation, call.requirements, completion);
  }
  if (authorized != static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a check refused");
  }
  state.SetItemsProcessed(state.iterations());
}

// The hand-written decision: the scheme tables, the package (through an
// index by name, as the filter's state has one), the operation, its own
// list, the parameter path walked field by field, and for each requirement
// the two map lookups and the inclusion test.
struct HandWritten {
  const World& world = TheWorld();
  std::unordered_map<std::string, const Authz::Package*> packages;
  std::string key;  // a reused buffer for keys made of parts of names

  HandWritten() {
    for (const Authz::Package& package : world.model->packages) {
      packages.emplace(package.name, &package);
    }
  }

  static bool Holds(const Authz::PrivilegeMap& map, const std::string& object,
                    const std::string& user, const std::vector<std::string>& required) {
    const auto byObject = map.find(object);
    if (byObject == map.end()) return false;
    const auto held = byObject->second.find(user);
    if (held == byObject->second.end()) return false;
    return std::includes(held->second.begin(), held->second.end(), required.begin(),
                         required.end());
  }

  const Authz::AuthnSchemasConfig::SchemeTable::mapped_type* Schemes(
      const std::string& operationId) {
    const Authz::AuthnSchemasConfig& config = world.model->authnSchemas;
    auto found = config.operationSchemes.find(operationId);
    if (found != config.operationSchemes.end()) return &found->second;
    std::size_t dot = operationId.rfind('.');
    key.assign(operationId, 0, dot);
    found = config.serviceSchemes.find(key);
    if (found != config.serviceSchemes.end()) return &found->second;
    while ((dot = key.rfind('.')) != std::string::npos) {
      key.resize(dot);
      found = config.packageSchemes.find(key);
      if (found != config.packageSchemes.end()) return &found->second;
    }
    return nullptr;
  }

  bool Allowed(const Call& call) {
    const std::string& interfaceName = call.method->GetInterfaceName();
    std::string operationId = interfaceName;
    operationId += '.';
    operationId += call.method->GetMethodName();
    if (Schemes(operationId) == nullptr) return false;
    key.assign(interfaceName, 0, interfaceName.rfind('.'));
    const auto package = packages.find(key);
    if (package == packages.end()) return false;
    const auto method = package->second->methods.find(operationId);
    if (method == package->second->methods.end()) return false;
    const std::string& user = call.activation->authnData->userName;
    const Authz::PrivilegeMap& map = world.map;
    if (!Holds(map, operationId, user, *method->second.privileges)) return false;
    for (const auto& param : method->second.paramPrivileges) {
      // Skip the method name, then one field per segment.
      std::size_t start = param.first.find('.') + 1;
      std::shared_ptr<const Data::DataValue> value = call.input;
      while (value && start <= param.first.size()) {
        const std::size_t end = std::min(param.first.find('.', start), param.first.size());
        key.assign(param.first, start, end - start);
        const auto* structure = dynamic_cast<const Data::StructValue*>(value.get());
        value = structure != nullptr ? structure->GetField(key) : nullptr;
        start = end + 1;
      }
      const auto* text = dynamic_cast<const Data::StringValue*>(value.get());
      if (text == nullptr || !Holds(map, text->GetValue(), user, *param.second)) return false;
    }
    return true;
  }
};

void BM_HandWritten(benchmark::State& state) {
  const std::vector<Call> calls = MakeCalls(100 + static_cast<unsigned>(state.thread_index()));
  HandWritten handWritten;
  std::uint64_t allowed = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const Call& call = calls[next];
    next = (next + 1) % calls.size();
    if (handWritten.Allowed(call)) ++allowed;
  }
  if (allowed != static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a call was refused");
  }
  state.SetItemsProcessed(state.iterations());
}

// One thread, the filter and the hand-written decision in turns of 256
// calls each, so that both see the same load of a shared machine.
void BM_OneThreadFilterAndHandWritten(benchmark::State& state) {
  MakeFilter();
  const std::vector<Call> calls = MakeCalls(100);
  const Core::AsyncApiResultCb resultCb = ResultCb();
  HandWritten handWritten;
  constexpr std::size_t kTurn = 256;
  double filterSeconds = 0, handSeconds = 0;
  std::uint64_t turns = 0, allowed = 0;
  const std::uint64_t before = forwardedOnThisThread;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::size_t first = next;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kTurn; ++i) {
      const Call& call = calls[(first + i) % calls.size()];
      g_filter->Invoke(call.method, call.input, call.activation, resultCb);
    }
    const auto middle = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kTurn; ++i) {
      if (handWritten.Allowed(calls[(first + i) % calls.size()])) ++allowed;
    }
    const auto end = std::chrono::steady_clock::now();
    filterSeconds += std::chrono::duration<double>(middle - start).count();
    handSeconds += std::chrono::duration<double>(end - middle).count();
    next = (first + kTurn) % calls.size();
    ++turns;
  }
  if (forwardedOnThisThread - before != turns * kTurn || allowed != turns * kTurn) {
    state.SkipWithError("a call was refused");
  }
  const double callsMade = static_cast<double>(turns * kTurn);
  state.counters["filter_ns"] = filterSeconds * 1e9 / callsMade;
  state.counters["hand_written_ns"] = handSeconds * 1e9 / callsMade;
  state.counters["ratio"] = filterSeconds / handSeconds;
}

// 8 threads call for 4 s. The time is cut into windows of 50 ms that take
// turns: in one kind a new privilege state is published every 10 ms, in the
// other nothing is. Both kinds thus see the same load of a shared machine;
// each call is counted in the kind of window it started in. kind:0
// publishes the state that is served again (the publication alone); kind:1
// a new ServingState of the same model and checker each time (also making
// and freeing states); kind:2 new states alternating between two checkers of
// the same grants made beforehand, so that the calls after each publication
// also meet privilege data that is not in their caches, as after a real
// reload. The loading itself runs off the call path and is not measured.
void BM_ReloadUnderLoad(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  constexpr int kCallers = 8;
  constexpr int kWindows = 80;
  constexpr auto kWindow = std::chrono::milliseconds(50);
  constexpr auto kPublishEvery = std::chrono::milliseconds(10);
  const World& world = TheWorld();
  for (auto _ : state) {
    MakeFilter();
    const std::shared_ptr<const ServingState> first = g_published->Current();
    std::atomic<bool> stop{false};
    std::atomic<int> window{0};  // odd: publishing
    struct alignas(64) Counts {
      std::uint64_t issued[2] = {0, 0};
      std::uint64_t forwarded = 0;
    };
    std::vector<Counts> counts(kCallers);
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
      callers.emplace_back([&, t] {
        const std::vector<Call> calls = MakeCalls(100 + static_cast<unsigned>(t));
        const Core::AsyncApiResultCb resultCb = ResultCb();
        const std::uint64_t before = forwardedOnThisThread;
        std::uint64_t issued[2] = {0, 0};
        std::size_t next = 0;
        while (!stop.load(std::memory_order_relaxed)) {
          const Call& call = calls[next];
          next = (next + 1) % calls.size();
          const int kind = window.load(std::memory_order_relaxed) & 1;
          g_filter->Invoke(call.method, call.input, call.activation, resultCb);
          ++issued[kind];
        }
        counts[t].issued[0] = issued[0];
        counts[t].issued[1] = issued[1];
        counts[t].forwarded = forwardedOnThisThread - before;
      });
    }
    std::uint64_t publishes = 0;
    double seconds[2] = {0, 0};
    for (int w = 0; w < kWindows; ++w) {
      window.store(w);
      const auto start = std::chrono::steady_clock::now();
      auto due = start;
      while (std::chrono::steady_clock::now() - start < kWindow) {
        due += kPublishEvery;
        std::this_thread::sleep_until(due);
        if (w % 2 == 1 && kind == 0) {
          g_published->Publish(first);
          ++publishes;
        } else if (w % 2 == 1) {
          // A new state each time; with `otherChecker`, its privilege data
          // alternates between two maps of the same grants.
          const bool other = kind == 2 && publishes % 2 == 0;
          g_published->Publish(
              ServingState::Make(world.model, other ? world.otherChecker : world.checker));
          ++publishes;
        }
      }
      seconds[w % 2] +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    stop.store(true);
    for (std::thread& caller : callers) caller.join();
    std::uint64_t issued[2] = {0, 0}, forwarded = 0;
    for (const Counts& count : counts) {
      issued[0] += count.issued[0];
      issued[1] += count.issued[1];
      forwarded += count.forwarded;
    }
    const double quiet = static_cast<double>(issued[0]) / seconds[0];
    const double busy = static_cast<double>(issued[1]) / seconds[1];
    state.counters["calls_per_second_publishing"] = busy;
    state.counters["calls_per_second_not_publishing"] = quiet;
    state.counters["ratio"] = busy / quiet;
    state.counters["lost"] = static_cast<double>(issued[0] + issued[1] - forwarded);
    state.counters["publishes"] = static_cast<double>(publishes);
  }
}

int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    return static_cast<int>(std::thread::hardware_concurrency());
  }
  return CPU_COUNT(&set);
}

std::vector<int> ThreadCounts() {
  std::vector<int> counts{1, 2, 4, 8};
  const int cores = AvailableCores();
  counts.erase(std::remove_if(counts.begin(), counts.end(), [cores](int n) { return n > cores; }),
               counts.end());
  if (cores > counts.back()) counts.push_back(cores);
  return counts;
}

// Prints the ratios after the runs, from the kept counters.
class RatioReporter : public Bench::MedianCountersReporter {
 public:
  void Summary(const std::vector<int>& threads) const {
    std::printf("\nRatios (%s, %d cores available to this process)\n", Kind(), AvailableCores());
    const double filterOne =
        Counter("BM_FilterAllowedCall/real_time/threads:1", "items_per_second");
    const double checkOne = Counter("BM_CheckOnly/real_time/threads:1", "items_per_second");
    const double handOne = Counter("BM_HandWritten/real_time/threads:1", "items_per_second");
    std::printf("  %-8s %16s %8s %16s %8s %16s %8s\n", "threads", "filter calls/s", "scaling",
                "check-only /s", "scaling", "hand-written /s", "scaling");
    for (const int n : threads) {
      const std::string suffix = "/real_time/threads:" + std::to_string(n);
      const double filter = Counter("BM_FilterAllowedCall" + suffix, "items_per_second");
      const double check = Counter("BM_CheckOnly" + suffix, "items_per_second");
      const double hand = Counter("BM_HandWritten" + suffix, "items_per_second");
      std::printf("  %-8d %16.0f %7.2fx %16.0f %7.2fx %16.0f %7.2fx\n", n, filter,
                  filterOne > 0 ? filter / filterOne : 0.0, check,
                  checkOne > 0 ? check / checkOne : 0.0, hand, handOne > 0 ? hand / handOne : 0.0);
    }
    if (filterOne > 0 && handOne > 0) {
      std::printf("  one thread: filter %.1f ns per call, hand-written %.1f ns: %.2fx\n",
                  1e9 / filterOne, 1e9 / handOne, handOne / filterOne);
    }
    const std::string turns = "BM_OneThreadFilterAndHandWritten/real_time";
    if (Counter(turns, "ratio") > 0) {
      std::printf("  one thread, in turns: filter %.1f ns per call, hand-written %.1f ns: %.2fx\n",
                  Counter(turns, "filter_ns"), Counter(turns, "hand_written_ns"),
                  Counter(turns, "ratio"));
    }
    const char* const kinds[] = {"the same state again", "new states of one checker",
                                 "new states alternating two checkers"};
    for (int kind = 0; kind < 3; ++kind) {
      const std::string reload =
          "BM_ReloadUnderLoad/kind:" + std::to_string(kind) + "/iterations:1/real_time";
      if (Counter(reload, "ratio") <= 0) continue;
      std::printf(
          "  reload under load (8 threads, %s): %.0f calls/s while publishing every 10 ms, "
          "%.0f while not: %.2fx; %.0f publications; calls lost: %.0f\n",
          kinds[kind], Counter(reload, "calls_per_second_publishing"),
          Counter(reload, "calls_per_second_not_publishing"), Counter(reload, "ratio"),
          Counter(reload, "publishes"), Counter(reload, "lost"));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> threads = ThreadCounts();
  for (const int n : threads) {
    benchmark::RegisterBenchmark("BM_FilterAllowedCall", BM_FilterAllowedCall)
        ->Threads(n)
        ->UseRealTime();
  }
  for (const int n : threads) {
    benchmark::RegisterBenchmark("BM_CheckOnly", BM_CheckOnly)->Threads(n)->UseRealTime();
  }
  for (const int n : threads) {
    benchmark::RegisterBenchmark("BM_HandWritten", BM_HandWritten)->Threads(n)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_OneThreadFilterAndHandWritten", BM_OneThreadFilterAndHandWritten)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_ReloadUnderLoad", BM_ReloadUnderLoad)
      ->ArgName("kind")
      ->Arg(0)
      ->Arg(1)
      ->Arg(2)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheWorld();  // built once, before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary(threads);
  benchmark::Shutdown();
  g_filter.reset();
  g_published.reset();
  return 0;
}
