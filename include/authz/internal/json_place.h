// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// JsonPlace names where a value sits in a metadata document: the member
// names that lead from the root to it. It is built on the stack as the
// loader descends, costs two pointers per level, and is only turned into
// text when a line about that place is written.
#ifndef AUTHZ_INTERNAL_JSON_PLACE_H_
#define AUTHZ_INTERNAL_JSON_PLACE_H_

#include <ostream>

namespace Zeto {
namespace Authz {
namespace Metadata {

struct JsonPlace {
  // The place of the member `childName` of the value at this place. The
  // result refers to this place, which must outlive it.
  JsonPlace Child(const char* childName) const { return JsonPlace{this, childName}; }

  const JsonPlace* parent;  // null for a member of the root object
  const char* name;         // NUL-terminated, as the loader reads names
};

// Writes the names from the root down, each quoted, joined by " / ":
// 'privilege' / 'component' / 'shop.orders.Billing' / 'start'.
inline std::ostream& operator<<(std::ostream& out, const JsonPlace& place) {
  if (place.parent != nullptr) out << *place.parent << " / ";
  return out << '\'' << place.name << '\'';
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_JSON_PLACE_H_
