// SPDX-License-Identifier: Apache-2.0
// ExtractFromArguments over inputs with many list elements or map entries.
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "authz/authz_info.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"
#include "messages/base_message.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::MethodParamsPrivilege;
using Zeto::Data::DataValuePtr;
using Zeto::Data::StringValue;
using Zeto::Data::StructValue;

// Measures how extraction grows with the number of elements in the input. Each benchmark builds
// one input of range(0) elements and names a path into it; Run wraps that path with Params into a
// single requirement for Item.Sell and times AuthzInfo::ExtractFromArguments alone. The paths
// start with charge, the name of the input structure, and go on through its fields.
std::shared_ptr<std::vector<MethodParamsPrivilege>> Params(const std::string& path) {
  auto params = std::make_shared<std::vector<MethodParamsPrivilege>>();
  params->emplace_back(path, "shop.orders.Billing.charge",
                       std::make_shared<std::vector<std::string>>(1, "Item.Sell"));
  return params;
}

// charge input: items = [{id: "item-0"}, {id: "item-1"}, ...]
DataValuePtr MakeItems(int64_t count) {
  Zeto::Data::ListValue::Elements items;
  for (int64_t i = 0; i < count; ++i) {
    auto item = StructValue::GetInstance("item");
    // With a count of 2 the ids are item-0 and item-1, so the values are distinct.
    item->SetField("id", StringValue::GetInstance("item-" + std::to_string(i)));
    items.push_back(item);
  }
  auto input = StructValue::GetInstance("charge");
  input->SetField("items", Zeto::Data::ListValue::GetInstance(std::move(items)));
  return input;
}

// charge input: tags = {tag-0: {owner: "owner-0"}, ...}, a map as a structure
DataValuePtr MakeTags(int64_t count) {
  auto tags = StructValue::GetInstance("tags");
  for (int64_t i = 0; i < count; ++i) {
    auto tag = StructValue::GetInstance("tag");
    tag->SetField("owner", StringValue::GetInstance("owner-" + std::to_string(i)));
    // The map key becomes the field name: entry 3 is the field tag-3, holding a structure whose
    // owner is owner-3.
    tags->SetField("tag-" + std::to_string(i), tag);
  }
  auto input = StructValue::GetInstance("charge");
  input->SetField("tags", tags);
  return input;
}

// charge input: ids = ["id-0", "id-1", ...] as a list of strings
DataValuePtr MakeIds(int64_t count) {
  std::vector<std::string> ids;
  for (int64_t i = 0; i < count; ++i) ids.push_back("id-" + std::to_string(i));
  auto input = StructValue::GetInstance("charge");
  // The elements are the strings themselves, so the path to them ends at ids, with no field below
  // it.
  input->SetField("ids", Zeto::Data::ListValueString::GetInstance(std::move(ids)));
  return input;
}

// The input must hold state.range(0) elements, because the item count is worked out from that
// argument and not from the input.
void Run(benchmark::State& state, const DataValuePtr& input, const std::string& path) {
  const auto params = Params(path);
  for (auto _ : state) {
    // Both containers are new in each pass, so results do not pile up; their growth and release
    // are part of the measured time.
    std::vector<MethodCollectionPrivilege> out;
    std::list<Zeto::BaseMessage> messages;
    const bool ok =
        AuthzInfo::ExtractFromArguments(params, input, std::back_inserter(out), messages);
    // The outcome is only kept from being optimized away, not tested: a pass is timed whatever the
    // extraction returns.
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts elements, not calls: 50 iterations over 100 elements give 5000 items, which makes the
  // rates of different sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExtractFromArguments_ListOfStructs(benchmark::State& state) {
  Run(state, MakeItems(state.range(0)), "charge.items.id");
}
void BM_ExtractFromArguments_MapValues(benchmark::State& state) {
  // The #value step stands in the place of the map key, so one path covers tag-0, tag-1 and the
  // rest.
  Run(state, MakeTags(state.range(0)), "charge.tags.#value.owner");
}
void BM_ExtractFromArguments_ListOfStrings(benchmark::State& state) {
  Run(state, MakeIds(state.range(0)), "charge.ids");
}
// Every element lacks the field: one message per element.
void BM_ExtractFromArguments_MissingFields(benchmark::State& state) {
  // Same input as the list of structures, so the two timings differ only by the path.
  Run(state, MakeItems(state.range(0)), "charge.items.missing");
}

// The sizes grow a hundredfold per step, which shows whether the cost per element stays level.
BENCHMARK(BM_ExtractFromArguments_ListOfStructs)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_ExtractFromArguments_MapValues)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_ExtractFromArguments_ListOfStrings)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_ExtractFromArguments_MissingFields)->Arg(1)->Arg(100)->Arg(10000);

}  // namespace
