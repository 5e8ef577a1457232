// SPDX-License-Identifier: Apache-2.0
// HeldListsSorted is the promise, passed to the makers of checkers, that
// every held list of a privilege map is already in ascending order, as a
// successful AuthzDataJsonParser::Load leaves the map it loaded into, so
// that the maker need not walk the map again to check. A list that breaks
// the promise can only make the checker refuse a privilege the user holds,
// never grant one the user lacks.
#ifndef AUTHZ_HELD_LISTS_SORTED_H_
#define AUTHZ_HELD_LISTS_SORTED_H_

namespace Zeto {
namespace Authz {

struct HeldListsSorted {
  explicit constexpr HeldListsSorted() = default;
};

inline constexpr HeldListsSorted kHeldListsSorted{};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_HELD_LISTS_SORTED_H_
