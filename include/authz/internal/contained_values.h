// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// ForEachContained goes through optionals and generic lists, which a
// parameter path looks through, with a loop and a stack of its own instead
// of one recursive call per level: however deeply a caller nests lists and
// optionals in a call's input, walking it takes no more call stack than a
// flat list does.
#ifndef AUTHZ_INTERNAL_CONTAINED_VALUES_H_
#define AUTHZ_INTERNAL_CONTAINED_VALUES_H_

#include <vector>

#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"

namespace Zeto {
namespace Authz {
namespace Detail {

// Visits, in order and depth first, the values held in [first, last),
// opening every optional and, when `openLists`, every generic list on the
// way: `leaf(const Data::DataValue&)` receives each other value, and
// `emptyList()` is told of each empty generic list opened. Both return false
// to stop. A null value and an optional without value hold nothing. Returns
// false when stopped. The values must stay alive and unchanged meanwhile.
template <typename Leaf, typename EmptyList>
// Deliberate (see doc/design.md): nested lists and optionals are looped through, not recursed.
bool ForEachContained(const Data::DataValuePtr* first, const Data::DataValuePtr* last,
                      bool openLists, Leaf&& leaf, EmptyList&& emptyList) {
  struct Range {
    const Data::DataValuePtr* next;
    const Data::DataValuePtr* end;
  };
  std::vector<Range> pending;  // one entry per list being gone through
  pending.push_back(Range{first, last});
  while (!pending.empty()) {
    if (pending.back().next == pending.back().end) {
      pending.pop_back();
      continue;
    }
    const Data::DataValue* value = (pending.back().next++)->get();
    while (value != nullptr && value->GetType() == Data::DataType::Optional) {
      const auto* optional = dynamic_cast<const Data::OptionalValue*>(value);
      if (optional == nullptr) break;
      value = optional->GetValue().get();
    }
    if (value == nullptr) continue;
    if (openLists && value->GetType() == Data::DataType::List) {
      if (const auto* list = dynamic_cast<const Data::ListValue*>(value)) {
        const Data::ListValue::Elements& elements = list->GetElements();
        if (elements.empty()) {
          if (!emptyList()) return false;
        } else {
          pending.push_back(Range{elements.data(), elements.data() + elements.size()});
        }
        continue;
      }
    }
    if (!leaf(*value)) return false;
  }
  return true;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_CONTAINED_VALUES_H_
