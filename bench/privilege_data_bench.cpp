// SPDX-License-Identifier: Apache-2.0
// Loading a user-privilege document of about 600 KB, and checking calls
// against the loaded map at both detail levels. The parse-only benchmarks
// compare the three ways RapidJSON can read the same bytes: our stream
// reader, RapidJSON's istream wrapper, and a memory buffer.
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

#include "authz/authz_data_json_parser.h"
#include "authz/privilege_checker_impl.h"
#include "json/istream_reader.h"

namespace {

using Zeto::Authz::InfoLevel;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeMap;

// Every benchmark here draws on the one text cached by Document(): the load and parse benchmarks
// read it afresh in each iteration, while the check benchmark loads it into a map once, before its
// timed loop. Records() picks objects 17 and 400 and BM_AsyncValidate picks user 3, so kObjects
// must stay above 400 and kUsers above 3, or the calls meant to be authorized would name entries
// that do not exist.
constexpr int kObjects = 550;
constexpr int kUsers = 10;
// Shared by the stream and buffer parses so that they differ only in their input. The first flag
// ends the parse after the root array, leaving the final newline unread; the second keeps nesting
// on RapidJSON's own stack instead of recursing.
constexpr unsigned kFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

std::string ObjectId(int i) { return "shop.orders.Billing.charge-" + std::to_string(i); }
std::string User(int i) { return "user-" + std::to_string(i); }

// kObjects * kUsers entries, each granting three privileges: about 615 KB.
const std::string& Document() {
  // Built on the first call and kept; the benchmarks call Document() before their loops, so
  // building it is not timed.
  static const std::string document = [] {
    std::string text = "[\n";
    for (int o = 0; o < kObjects; ++o) {
      for (int u = 0; u < kUsers; ++u) {
        // The sum is zero only for the very first entry, so the separator goes between entries and
        // none trails.
        if (o + u != 0) text += ",\n";
        // The privileges are written out of alphabetical order, and the last depends on the user:
        // user-3 gets Account.Use-3 on every object, but never Account.Use-4.
        text += R"({"obj":")" + ObjectId(o) + R"(","user":")" + User(u) +
                R"(","privs":["Billing.Refund","Billing.Charge","Account.Use-)" +
                std::to_string(u) + R"("]})";
      }
    }
    return text + "\n]\n";
  }();
  return document;
}

void BM_LoadPrivilegeData(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    // Reading uses up the stream, so each iteration needs a new one; its copy of the text is part
    // of the measured time, as is destroying the map.
    std::istringstream stream(text);
    PrivilegeMap map;
    std::list<Zeto::BaseMessage> messages;
    benchmark::DoNotOptimize(Zeto::Authz::AuthzDataJsonParser::Load(stream, map, messages));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadPrivilegeData)->Unit(benchmark::kMillisecond);

template <typename Source>
void BM_ParseStream(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    std::istringstream stream(text);
    Source source(stream);
    rapidjson::Document document;
    document.ParseStream<kFlags>(source);
    benchmark::DoNotOptimize(document.HasParseError());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_TEMPLATE(BM_ParseStream, Zeto::Authz::Detail::IStreamReader)
    ->Name("BM_Parse/IStreamReader")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ParseStream, rapidjson::IStreamWrapper)
    ->Name("BM_Parse/IStreamWrapper")
    ->Unit(benchmark::kMillisecond);

void BM_ParseBuffer(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    rapidjson::Document document;
    // Parses without altering the text, so the cached document can be reused; unlike the stream
    // variants, no stream is built here.
    document.Parse<kFlags>(text.data(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseBuffer)->Name("BM_Parse/Buffer")->Unit(benchmark::kMillisecond);

PrivilegeMap LoadedMap() {
  std::istringstream stream(Document());
  PrivilegeMap map;
  Zeto::Authz::AuthzDataJsonParser::Load(stream, map);
  return map;
}

std::shared_ptr<std::vector<std::string>> Names(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

// Arg 0: authorized (the operation's privilege and one argument-bound one);
// arg 1: refused, a privilege missing on the second object;
// arg 2: authorized, the required list out of order.
std::vector<MethodCollectionPrivilege> Records(int64_t which) {
  const std::string method = "shop.orders.Billing.charge";
  std::vector<MethodCollectionPrivilege> records{
      MethodCollectionPrivilege(ObjectId(17), method, "", Names({"Billing.Charge"}))};
  if (which == 0) {
    records.emplace_back(ObjectId(400), method, "charge.order.account",
                         Names({"Account.Use-3", "Billing.Refund"}));
  } else if (which == 1) {
    // Account.Use-4 is granted to user-4 alone, so user-3 lacks it here although Billing.Refund is
    // held.
    records.emplace_back(ObjectId(400), method, "charge.order.account",
                         Names({"Account.Use-4", "Billing.Refund"}));
  } else {
    // The same two names as for 0, but descending, since "B" sorts after "A".
    records.emplace_back(ObjectId(400), method, "charge.order.account",
                         Names({"Billing.Refund", "Account.Use-3"}));
  }
  return records;
}

template <InfoLevel L>
void BM_AsyncValidate(benchmark::State& state) {
  const auto checker = PrivilegeCheckerImpl<L>::GetInstance(LoadedMap());
  const auto records = Records(state.range(0));
  const auto activation = std::make_shared<Zeto::Core::AsyncActivation>();
  const std::string user = User(3);
  // The completion writes to this local by reference, so it must not run after the function has
  // returned.
  bool authorized = false;
  const Zeto::Authz::PrivilegeChecker::Completion completion =
      [&authorized](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                    const Zeto::Authz::PrivilegeChecker::FailedPrivileges&) {
        authorized = !error;
      };
  for (auto _ : state) {
    checker->AsyncValidate(user, activation, records, completion);
    benchmark::DoNotOptimize(authorized);
  }
}
BENCHMARK_TEMPLATE(BM_AsyncValidate, InfoLevel::VerdictOnly)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_AsyncValidate, InfoLevel::MissingPrivileges)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
