// SPDX-License-Identifier: Apache-2.0
#include "authz/privilege_index.h"

namespace Zeto {
namespace Authz {

// Finds one user's privileges on one object by narrowing ranges: the object's words give a start
// and count in lists_, a binary search there finds the user, and that list bounds a slice of
// privileges_.
bool PrivilegeIndex::FindHeld(std::string_view objectId, Id user, Held& held) const {
  if (user == kNone) return false;
  const std::uint32_t* const lists = objects_.FindWords(objectId);
  if (lists == nullptr) return false;
  // The object's lists are ordered by user number.
  const Id end = lists[0] + lists[1];
  Id low = lists[0], high = end;
  while (low < high) {
    const Id middle = low + (high - low) / 2;
    if (lists_[middle].user < user) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == end || lists_[low].user != user) return false;
  held.begin = privileges_.data() + lists_[low].first;
  // The next list's start is this one's end; Build appends a closing entry, so the last list has
  // one too.
  held.end = privileges_.data() + lists_[low + 1].first;
  return true;
}

std::size_t PrivilegeIndex::MemoryBytes() const {
  return objects_.MemoryBytes() + users_.MemoryBytes() + names_.MemoryBytes() +
         privileges_.capacity() * sizeof(Id) + lists_.capacity() * sizeof(List);
}

}  // namespace Authz
}  // namespace Zeto
