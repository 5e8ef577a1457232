// SPDX-License-Identifier: Apache-2.0
#include "authz/privilege_index.h"

namespace Zeto {
namespace Authz {

bool PrivilegeIndex::FindHeld(std::string_view objectId, Id user, Held& held) const {
  if (user == kNone) return false;
  const Id object = objects_.Find(objectId);
  if (object == kNone) return false;
  // The object's lists are ordered by user number.
  Id low = objectFirstList_[object], high = objectFirstList_[object + 1];
  while (low < high) {
    const Id middle = low + (high - low) / 2;
    if (listUser_[middle] < user) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == objectFirstList_[object + 1] || listUser_[low] != user) return false;
  held.begin = privileges_.data() + listFirst_[low];
  held.end = privileges_.data() + listFirst_[low + 1];
  return true;
}

std::size_t PrivilegeIndex::MemoryBytes() const {
  return objects_.MemoryBytes() + users_.MemoryBytes() + names_.MemoryBytes() +
         (objectFirstList_.capacity() + listUser_.capacity() + listFirst_.capacity() +
          privileges_.capacity()) *
             sizeof(Id);
}

}  // namespace Authz
}  // namespace Zeto
