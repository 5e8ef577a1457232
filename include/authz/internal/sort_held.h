// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// SortHeld puts every list of held privileges of a map in ascending byte
// order, leaving the lists that already are untouched; duplicates stay.
#ifndef AUTHZ_INTERNAL_SORT_HELD_H_
#define AUTHZ_INTERNAL_SORT_HELD_H_

#include <algorithm>

#include "authz/privilege_map.h"

namespace Zeto {
namespace Authz {
namespace Detail {

inline void SortHeld(PrivilegeMap& map) {
  for (auto& object : map) {
    for (auto& user : object.second) {
      if (!std::is_sorted(user.second.begin(), user.second.end())) {
        std::sort(user.second.begin(), user.second.end());
      }
    }
  }
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_SORT_HELD_H_
