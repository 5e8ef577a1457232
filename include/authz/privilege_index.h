// SPDX-License-Identifier: Apache-2.0
// PrivilegeIndex holds the grants of privilege documents compactly, for
// documents too large for a PrivilegeMap: every object identifier, user
// name and privilege name is kept once, in flat tables, and the privileges
// a user holds on an object are a sorted span of small integers (privilege
// names are numbered in ascending byte order, so the span is also in name
// order; a name granted twice is kept once). It is made by a
// PrivilegeIndexBuilder and never changes afterwards, so any number of
// threads may read it at once; PrivilegeIndexChecker decides from it.
#ifndef AUTHZ_PRIVILEGE_INDEX_H_
#define AUTHZ_PRIVILEGE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "authz/export.h"
#include "authz/internal/string_table.h"

namespace Zeto {
namespace Authz {

class AUTHZ_EXPORT PrivilegeIndex {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = Detail::StringTable::kNone;

  // The privileges one user holds on one object: name numbers, ascending.
  struct Held {
    const Id* begin;
    const Id* end;
  };

  // An index that grants nothing.
  PrivilegeIndex() = default;

  // The number of `user`, or kNone when no object has an entry for the user.
  Id FindUser(std::string_view user) const { return users_.Find(user); }

  // Whether `user` (a number from FindUser) has an entry for `objectId`;
  // if so, `held` receives the privileges the user holds there.
  bool FindHeld(std::string_view objectId, Id user, Held& held) const;

  // The name numbered `id`. \pre id is an element of a Held span.
  std::string_view Name(Id id) const { return names_[id]; }

  // Calls onMissing(name) for every entry of `required` that `held` does
  // not contain, in the order of `required`; stops and returns false as
  // soon as onMissing returns false. The order and repetition of the
  // required names do not matter for what is missing.
  template <typename Names, typename OnMissing>
  bool ForEachMissing(const Held& held, const Names& required, OnMissing&& onMissing) const;

  std::size_t Objects() const { return objects_.size(); }
  std::size_t Users() const { return users_.size(); }
  // Privileges over all objects and users, each distinct name once per list.
  std::size_t Grants() const { return privileges_.size(); }
  // The bytes the index holds on the heap.
  std::size_t MemoryBytes() const;

 private:
  friend class PrivilegeIndexBuilder;

  // Whether the name numbered `id` is less than `name`.
  bool NameLess(Id id, std::string_view name) const { return names_[id] < name; }

  Detail::StringTable objects_;
  Detail::StringTable users_;
  Detail::StringTable names_;  // numbered in ascending byte order
  // One user's list on one object: its user and where its privileges start.
  struct List {
    Id user;
    Id first;
  };
  // The two words of object o in objects_ are its first list and its number
  // of lists: lists_[first, first + count), ordered by user number. List l
  // holds privileges_[lists_[l].first, lists_[l + 1].first); the last list
  // is an end mark.
  std::vector<List> lists_{List{kNone, 0}};
  std::vector<Id> privileges_;
};

template <typename Names, typename OnMissing>
bool PrivilegeIndex::ForEachMissing(const Held& held, const Names& required,
                                    OnMissing&& onMissing) const {
  // A binary search per required name, from where the last one ended while
  // the names ascend, from the start again when one is smaller (no name is
  // smaller than the empty `previous` of the first).
  const Id* from = held.begin;
  std::string_view previous;
  for (const auto& text : required) {
    const std::string_view name(text);
    if (name < previous) from = held.begin;
    const Id* found = from;
    std::size_t count = static_cast<std::size_t>(held.end - from);
    while (count > 0) {
      const std::size_t half = count / 2;
      if (NameLess(found[half], name)) {
        found += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    from = found;
    previous = name;
    if ((found == held.end || names_[*found] != name) && !onMissing(text)) return false;
  }
  return true;
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_INDEX_H_
