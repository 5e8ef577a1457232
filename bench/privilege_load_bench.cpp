// SPDX-License-Identifier: Apache-2.0
// Loading large user-privilege documents (200k and 1M grants, about 18 MB
// and 92 MB): the event-based loader, the tree loader it replaced, a
// checker made from the loaded map with and without the check that its
// lists are sorted, and releasing a loaded map. Every figure is printed at
// the end as a ratio to RapidJSON parsing the same bytes from memory with
// the loader's own flags, in the same run.
//
//   privilege_load_bench --benchmark_repetitions=5
#include <cstddef>
#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "authz/authz_data_json_parser.h"
#include "authz/privilege_checker_impl.h"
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

#define ZETO_LOAD_ARGS ->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_ParseFromMemory) ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_Load, Zeto::Authz::Detail::LoadWithDocumentTree)
    ->Name("BM_LoadTree") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_Load, LoadEvents)->Name("BM_Load") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_CheckerFromLoadedMap, false)->Name("BM_CheckerCheckingSorted") ZETO_LOAD_ARGS;
BENCHMARK_TEMPLATE(BM_CheckerFromLoadedMap, true)->Name("BM_CheckerTrustingSorted") ZETO_LOAD_ARGS;
BENCHMARK(BM_ReleaseMap) ZETO_LOAD_ARGS;

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bench::Ratio> ratios;
  for (const char* n : {"200000", "1000000"}) {
    const std::string parse = std::string("BM_ParseFromMemory/") + n + "/real_time";
    const auto name = [n](const char* bench) {
      return std::string(bench) + "/" + n + "/real_time";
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
  }
  return Bench::RunWithRatios(argc, argv, std::move(ratios));
}
