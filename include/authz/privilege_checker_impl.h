// SPDX-License-Identifier: Apache-2.0
// PrivilegeCheckerImpl is the PrivilegeChecker that decides from a
// PrivilegeMap (normally the one AuthzDataJsonParser loaded). A requirement
// is met when the user has an entry for its object and holds each required
// privilege at least once there; the order and repetition of the required
// names do not matter. The level L decides how much a refusal tells:
//   InfoLevel::VerdictOnly        stops at the first shortfall; the refusal
//                                 carries no messages and no failed records.
//   InfoLevel::MissingPrivileges  examines every requirement and reports
//                                 what was missing on which object.
// The checker owns its map and never changes it, so any number of threads
// may call AsyncValidate at once.
#ifndef AUTHZ_PRIVILEGE_CHECKER_IMPL_H_
#define AUTHZ_PRIVILEGE_CHECKER_IMPL_H_

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_messages.h"
#include "authz/export.h"
#include "authz/held_lists_sorted.h"
#include "authz/internal/distinct_privilege_names.h"
#include "authz/internal/sort_held.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_list.h"
#include "authz/privilege_map.h"
#include "framework/activation.h"
#include "framework/compound_values.h"
#include "framework/error_factory.h"
#include "framework/std_errors.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

enum class InfoLevel { VerdictOnly = 0, MissingPrivileges = 1 };

namespace Detail {

// The privileges `user` holds on `objectId`, or null when the map has no
// entry for that object or no entry for that user there.
inline const std::vector<std::string>* FindHeld(const PrivilegeMap& map,
                                                const std::string& objectId,
                                                const std::string& user) {
  const auto object = map.find(objectId);
  if (object == map.end()) return nullptr;
  const auto held = object->second.find(user);
  return held == object->second.end() ? nullptr : &held->second;
}

// Calls onMissing(name) for every entry of `required` that `held` (sorted
// ascending) does not contain, in the order of `required`; stops and
// returns false as soon as onMissing returns false. A required list in
// ascending order is matched in one forward pass over both lists; any other
// is matched through a sorted copy of its positions.
template <typename OnMissing>
// Deliberate (see doc/design.md): set inclusion, whatever the order or repetition.
bool ForEachMissing(const std::vector<std::string>& held, const std::vector<std::string>& required,
                    OnMissing&& onMissing) {
  if (std::is_sorted(required.begin(), required.end())) {
    auto cursor = held.begin();
    for (const std::string& name : required) {
      while (cursor != held.end() && *cursor < name) ++cursor;
      // An equal held entry is not consumed: a repeated name is met by it too.
      if ((cursor == held.end() || *cursor != name) && !onMissing(name)) return false;
    }
    return true;
  }
  std::vector<std::size_t> order(required.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&required](std::size_t a, std::size_t b) { return required[a] < required[b]; });
  std::vector<bool> missing(required.size(), false);
  auto cursor = held.begin();
  for (const std::size_t position : order) {
    const std::string& name = required[position];
    while (cursor != held.end() && *cursor < name) ++cursor;
    missing[position] = cursor == held.end() || *cursor != name;
  }
  for (std::size_t position = 0; position < required.size(); ++position) {
    if (missing[position] && !onMissing(required[position])) return false;
  }
  return true;
}

// The same for a record's list; a record without a list requires nothing
// beyond the user's entry for its object.
template <typename OnMissing>
bool ForEachMissing(const std::vector<std::string>& held, const PrivilegeList& required,
                    OnMissing&& onMissing) {
  // Deliberate (see doc/design.md): a record without a list requires no names.
  return !required || ForEachMissing(held, *required, std::forward<OnMissing>(onMissing));
}

// Answers a refusal: an Unauthorized error whose messages name every
// missing privilege once, ascending and comma-joined, when failed records
// are given (none otherwise).
inline void Refuse(const PrivilegeChecker::FailedPrivileges& failed,
                   const PrivilegeChecker::Completion& completion) {
  std::list<BaseMessage> messages;
  if (failed) {
    messages.push_back(
        Message<AuthzTag>("zeto.authz.error.no.privs", DistinctPrivilegeNames(*failed)));
  }
  const std::shared_ptr<const Data::ErrorValue> error =
      Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(messages);
  completion(error, failed);
}

}  // namespace Detail

struct PrivilegeCheckerImplHelper {
  // Tests `privileges` for `user` against `map` at level L and calls
  // `completion` once: (null, null) when authorized, else (Unauthorized
  // error, failed records or null). `activation` is not used.
  template <InfoLevel L>
  static void AsyncValidate(const std::string& user,
                            const std::shared_ptr<Core::AsyncActivation>& activation,
                            const std::vector<MethodCollectionPrivilege>& privileges,
                            const PrivilegeChecker::Completion& completion,
                            const PrivilegeMap& map);
};

template <>
inline void PrivilegeCheckerImplHelper::AsyncValidate<InfoLevel::VerdictOnly>(
    const std::string& user, const std::shared_ptr<Core::AsyncActivation>& /*activation*/,
    const std::vector<MethodCollectionPrivilege>& privileges,
    const PrivilegeChecker::Completion& completion, const PrivilegeMap& map) {
  for (const MethodCollectionPrivilege& record : privileges) {
    const std::vector<std::string>* const held = Detail::FindHeld(map, record.objectId, user);
    if (held == nullptr || !Detail::ForEachMissing(*held, record.privileges,
                                                   [](const std::string&) { return false; })) {
      Detail::Refuse(nullptr, completion);
      return;
    }
  }
  completion(nullptr, nullptr);
}

template <>
inline void PrivilegeCheckerImplHelper::AsyncValidate<InfoLevel::MissingPrivileges>(
    const std::string& user, const std::shared_ptr<Core::AsyncActivation>& /*activation*/,
    const std::vector<MethodCollectionPrivilege>& privileges,
    const PrivilegeChecker::Completion& completion, const PrivilegeMap& map) {
  std::shared_ptr<std::vector<MethodCollectionPrivilege>> failed;
  const auto fail = [&failed](MethodCollectionPrivilege record) {
    if (!failed) failed = std::make_shared<std::vector<MethodCollectionPrivilege>>();
    failed->push_back(std::move(record));
  };
  for (const MethodCollectionPrivilege& record : privileges) {
    const std::vector<std::string>* const held = Detail::FindHeld(map, record.objectId, user);
    if (held == nullptr) {
      fail(record);  // the whole record, sharing its list
      continue;
    }
    PrivilegeList missing;
    Detail::ForEachMissing(*held, record.privileges, [&missing](const std::string& name) {
      if (!missing) missing = std::make_shared<std::vector<std::string>>();
      missing->push_back(name);
      return true;
    });
    if (missing)
      fail(MethodCollectionPrivilege(record.objectId, record.method, record.path,
                                     std::move(missing)));
  }
  if (!failed) {
    completion(nullptr, nullptr);
    return;
  }
  Detail::Refuse(std::move(failed), completion);
}

template <InfoLevel L>
class AUTHZ_EXPORT PrivilegeCheckerImpl : public PrivilegeChecker {
 public:
  // A checker holding a copy of `map`.
  static std::shared_ptr<PrivilegeCheckerImpl> GetInstance(const PrivilegeMap& map) {
    return std::make_shared<PrivilegeCheckerImpl>(map);
  }
  // A checker that takes over `map` without copying it.
  static std::shared_ptr<PrivilegeCheckerImpl> GetInstance(PrivilegeMap&& map) {
    return std::make_shared<PrivilegeCheckerImpl>(std::move(map));
  }
  // The same for a map whose lists a load has just sorted: the map is not
  // walked again (see HeldListsSorted).
  static std::shared_ptr<PrivilegeCheckerImpl> GetInstance(const PrivilegeMap& map,
                                                           HeldListsSorted sorted) {
    return std::make_shared<PrivilegeCheckerImpl>(map, sorted);
  }
  static std::shared_ptr<PrivilegeCheckerImpl> GetInstance(PrivilegeMap&& map,
                                                           HeldListsSorted sorted) {
    return std::make_shared<PrivilegeCheckerImpl>(std::move(map), sorted);
  }

  // Held lists that are not sorted are sorted in the checker's own map.
  explicit PrivilegeCheckerImpl(const PrivilegeMap& map) : privileges_(map) {
    // Deliberate (see doc/design.md): a hand-built map is sorted.
    Detail::SortHeld(privileges_);
  }
  explicit PrivilegeCheckerImpl(PrivilegeMap&& map) : privileges_(std::move(map)) {
    Detail::SortHeld(privileges_);
  }
  // Lists promised sorted are taken as they are.
  PrivilegeCheckerImpl(const PrivilegeMap& map, HeldListsSorted) : privileges_(map) {}
  PrivilegeCheckerImpl(PrivilegeMap&& map, HeldListsSorted) : privileges_(std::move(map)) {}

  // Zeto::Authz::PrivilegeChecker
  void AsyncValidate(const std::string& user,
                     const std::shared_ptr<Core::AsyncActivation>& activation,
                     const std::vector<MethodCollectionPrivilege>& privileges,
                     const Completion& completion) const override {
    PrivilegeCheckerImplHelper::AsyncValidate<L>(user, activation, privileges, completion,
                                                 privileges_);
  }

  // The map the checker decides from.
  const PrivilegeMap& GetPrivileges() const { return privileges_; }

 private:
  PrivilegeMap privileges_;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_CHECKER_IMPL_H_
