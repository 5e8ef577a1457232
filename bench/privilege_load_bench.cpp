// SPDX-License-Identifier: Apache-2.0
// Loading large user-privilege documents (200k and 1M grants, about 18 MB
// and 92 MB): the event-based loader, the tree loader it replaced, a
// checker made from the loaded map with and without the check that its
// lists are sorted, releasing a loaded map, building the compact index from
// the stream and releasing it, publishing a serving state in place of one
// that holds either (which releases the old one on the publishing thread),
// and an allowed check with either checker. Every figure is printed at
// the end as a ratio to RapidJSON parsing the same bytes from memory with
// the loader's own flags, in the same run.
//
// What an iteration built is released with the timer stopped, so the next
// load reuses that memory, as a service's reload does. The allocator's state
// then depends on what ran before: run the benchmarks one after another
// (the default) for each load after a load of its own kind, or with
// --benchmark_enable_random_interleaving=true for loads after other kinds.
//
//   privilege_load_bench --benchmark_repetitions=5
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_index.h"
#include "authz/privilege_index_builder.h"
#include "authz/privilege_index_checker.h"
#include "privilege_document.h"
#include "privileges/tree_privilege_loader.h"
#include "ratio_reporter.h"

namespace {

using Zeto::Authz::InfoLevel;

using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeMap;

const std::string& Document(std::size_t grants) {
  static std::map<std::size_t, std::string> documents;
  auto& text = documents[grants];
  if (text.empty()) text = Bench::PrivilegeDocument(grants).Text();
  return text;
}

std::size_t Grants(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void Bytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["document_MB"] = static_cast<double>(text.size()) / 1e6;
}

// The baseline: RapidJSON parsing the bytes from memory, the loader's flags.
void BM_ParseFromMemory(benchmark::State& state) {
  const std::string& text = Document(Grants(state));
  for (auto _ : state) {
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse<Zeto::Authz::Detail::kPrivilegeDocumentParseFlags>(text.data(), text.size());
    benchmark::DoNotOptimize(document->HasParseError());
    state.PauseTiming();  // like the loads: what was made is released untimed
    document.reset();
    state.ResumeTiming();
  }
  Bytes(state, text);
}

template <bool (*LoadFn)(std::istream&, PrivilegeMap&, std::list<Zeto::BaseMessage>&)>
void BM_Load(benchmark::State& state) {
  const std::string& text = Document(Grants(state));
  for (auto _ : state) {
    Bench::StringBuf buffer(text);
    std::istream stream(&buffer);
    auto map = std::make_unique<PrivilegeMap>();
    std::list<Zeto::BaseMessage> messages;
    if (!LoadFn(stream, *map, messages)) state.SkipWithError("the document did not load");
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  Bytes(state, text);
}

bool LoadEvents(std::istream& stream, PrivilegeMap& map, std::list<Zeto::BaseMessage>& messages) {
  return Zeto::Authz::AuthzDataJsonParser::Load(stream, map, messages);
}

PrivilegeMap LoadedMap(std::size_t grants) {
  Bench::StringBuf buffer(Document(grants));
  std::istream stream(&buffer);
  PrivilegeMap map;
  Zeto::Authz::AuthzDataJsonParser::Load(stream, map);
  return map;
}

// Making a checker that takes over a loaded map: with the walk that checks
// every list is sorted, and with the tag that says a load just sorted them.
template <bool kTrustSorted>
void BM_CheckerFromLoadedMap(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PrivilegeMap map = LoadedMap(Grants(state));
    state.ResumeTiming();
    std::shared_ptr<Zeto::Authz::PrivilegeChecker> checker;
    if (kTrustSorted) {
      checker = PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(
          std::move(map), Zeto::Authz::kHeldListsSorted);
    } else {
      checker = PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(std::move(map));
    }
    benchmark::DoNotOptimize(checker.get());
    state.PauseTiming();
    checker.reset();
    state.ResumeTiming();
  }
}

// Releasing a loaded map, as the thread that publishes a new state does
// when the last call that used the old one has finished.
void BM_ReleaseMap(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto map = std::make_unique<PrivilegeMap>(LoadedMap(Grants(state)));
    state.ResumeTiming();
    map.reset();
  }
}

// The compact index built straight from the document.
void BM_BuildIndex(benchmark::State& state) {
  const std::string& text = Document(Grants(state));
  for (auto _ : state) {
    Bench::StringBuf buffer(text);
    std::istream stream(&buffer);
    Zeto::Authz::PrivilegeIndexBuilder builder;
    if (!builder.Load(stream)) state.SkipWithError("the document did not load");
    auto index = std::make_unique<Zeto::Authz::PrivilegeIndex>(builder.Build());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  Bytes(state, text);
}

Zeto::Authz::PrivilegeIndex BuiltIndex(std::size_t grants) {
  Bench::StringBuf buffer(Document(grants));
  std::istream stream(&buffer);
  Zeto::Authz::PrivilegeIndexBuilder builder;
  builder.Load(stream);
  return builder.Build();
}

void BM_ReleaseIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<Zeto::Authz::PrivilegeIndex>(BuiltIndex(Grants(state)));
    state.ResumeTiming();
    index.reset();
  }
}

// Publishing a new serving state in place of one whose checker holds the
// loaded map or the index: with no call in flight, the old state, and with
// it its checker, is released inside Publish, on the publishing thread. The
// new checker is made untimed.
template <bool kIndex>
void BM_PublishReplacing(benchmark::State& state) {
  const auto model = std::make_shared<Zeto::Authz::AuthzInfo>();
  const auto makeState = [&state, &model] {
    std::shared_ptr<Zeto::Authz::PrivilegeChecker> checker;
    if (kIndex) {
      checker = Zeto::Authz::PrivilegeIndexChecker<InfoLevel::MissingPrivileges>::GetInstance(
          BuiltIndex(Grants(state)));
    } else {
      checker = PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(
          LoadedMap(Grants(state)), Zeto::Authz::kHeldListsSorted);
    }
    return Zeto::Authz::Filter::ServingState::Make(model, checker);
  };
  Zeto::Authz::Filter::PublishedServingState published(makeState());
  for (auto _ : state) {
    state.PauseTiming();
    auto next = makeState();
    state.ResumeTiming();
    published.Publish(std::move(next));
  }
}

// An allowed check against the 1M document: the requirement of one
// operation on an account object and the same user's second privilege
// there, for 4096 different (object, user) pairs taken in turn, so that the
// lookups are spread over the whole table as a service's calls are.
template <typename Checker>
void BM_CheckAllowed(benchmark::State& state, const std::shared_ptr<Checker>& checker) {
  const Bench::PrivilegeDocument document(1000000);
  const std::size_t pairs = document.Entries() / 2;
  struct Call {
    std::string user;
    std::vector<Zeto::Authz::MethodCollectionPrivilege> records;
  };
  std::vector<Call> calls;
  for (std::size_t i = 0; i < 4096; ++i) {
    const std::size_t pair = (i * 2654435761u) % pairs;
    std::vector<std::string> names{Bench::PrivilegeName(pair * 3),
                                   Bench::PrivilegeName(pair * 3 + 11)};
    std::sort(names.begin(), names.end());
    Call call{Bench::PrivilegeDocument::User(document.UserOf(pair)), {}};
    call.records.emplace_back(Bench::PrivilegeDocument::ObjectId(pair / 2),
                              "shop.orders.Billing.charge", "charge.payment.account",
                              std::make_shared<std::vector<std::string>>(names));
    calls.push_back(std::move(call));
  }
  bool authorized = true;
  const Zeto::Authz::PrivilegeChecker::Completion completion =
      [&authorized](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                    const Zeto::Authz::PrivilegeChecker::FailedPrivileges&) {
        authorized = authorized && !error;
      };
  std::size_t next = 0;
  for (auto _ : state) {
    const Call& call = calls[next++ & 4095];
    checker->AsyncValidate(call.user, nullptr, call.records, completion);
  }
  if (!authorized) state.SkipWithError("a check was refused");
}

void BM_CheckAllowedMap(benchmark::State& state) {
  static const auto checker =
      PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(LoadedMap(1000000));
  BM_CheckAllowed(state, checker);
}
void BM_CheckAllowedIndex(benchmark::State& state) {
  static const auto checker =
      Zeto::Authz::PrivilegeIndexChecker<InfoLevel::MissingPrivileges>::GetInstance(
          BuiltIndex(1000000));
  BM_CheckAllowed(state, checker);
}
BENCHMARK(BM_CheckAllowedMap);
BENCHMARK(BM_CheckAllowedIndex);

// Every iteration loads a large document: a few iterations are enough.
#define ZETO_LOAD_ARGS \
  ->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_ParseFromMemory) ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_Load, Zeto::Authz::Detail::LoadWithDocumentTree)
    ->Name("BM_LoadTree") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_Load, LoadEvents)->Name("BM_Load") ZETO_LOAD_ARGS;
BENCHMARK(BM_BuildIndex) ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_CheckerFromLoadedMap, false)->Name("BM_CheckerCheckingSorted") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_CheckerFromLoadedMap, true)->Name("BM_CheckerTrustingSorted") ZETO_LOAD_ARGS;
BENCHMARK(BM_ReleaseMap) ZETO_LOAD_ARGS;
BENCHMARK(BM_ReleaseIndex) ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_PublishReplacing, false)->Name("BM_PublishReplacingMap") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_PublishReplacing, true)->Name("BM_PublishReplacingIndex") ZETO_LOAD_ARGS;

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bench::Ratio> ratios;
  for (const char* n : {"200000", "1000000"}) {
    const std::string parse = std::string("BM_ParseFromMemory/") + n + "/iterations:3/real_time";
    const auto name = [n](const char* bench) {
      return std::string(bench) + "/" + n + "/iterations:3/real_time";
    };
    const std::string at = std::string(" (") + n + " grants)";
    ratios.push_back({name("BM_LoadTree"), parse, "tree load / parse from memory" + at});
    ratios.push_back({name("BM_Load"), parse, "load / parse from memory" + at});
    ratios.push_back({name("BM_Load"), name("BM_LoadTree"), "load / tree load" + at});
    ratios.push_back(
        {name("BM_CheckerCheckingSorted"), name("BM_Load"), "checker, lists checked / load" + at});
    ratios.push_back({name("BM_CheckerTrustingSorted"), name("BM_Load"),
                      "checker, lists trusted sorted / load" + at});
    ratios.push_back({name("BM_ReleaseMap"), name("BM_Load"), "release of the map / load" + at});
    ratios.push_back(
        {name("BM_BuildIndex"), parse, "index from the stream / parse from memory" + at});
    ratios.push_back(
        {name("BM_ReleaseIndex"), name("BM_BuildIndex"), "release of the index / its build" + at});
    ratios.push_back({name("BM_ReleaseIndex"), name("BM_ReleaseMap"),
                      "release of the index / release of the map" + at});
    ratios.push_back({name("BM_PublishReplacingMap"), name("BM_Load"),
                      "publish replacing a map's state / load" + at});
    ratios.push_back({name("BM_PublishReplacingIndex"), name("BM_BuildIndex"),
                      "publish replacing an index's state / its build" + at});
  }
  ratios.push_back({"BM_CheckAllowedIndex", "BM_CheckAllowedMap",
                    "allowed check, index / map checker (1000000 grants)"});
  return Bench::RunWithRatios(argc, argv, std::move(ratios));
}
