// SPDX-License-Identifier: Apache-2.0
// PrivilegeIndexChecker is the PrivilegeChecker that decides from a
// PrivilegeIndex, for privilege documents too large for a PrivilegeMap. It
// reaches the same decisions as PrivilegeCheckerImpl at the same level L
// made from the map that the same documents fill, with the same refusals
// and, at InfoLevel::MissingPrivileges, the same failed records. The user's
// name is looked up once per call, not once per requirement. The checker
// owns its index and never changes it, so any number of threads may call
// AsyncValidate at once, and it may be what a published serving state holds.
// Releasing it frees the index in a few large blocks, in microseconds; it
// happens wherever the last shared pointer is dropped, never inside
// AsyncValidate (to keep it off calling threads, the thread that replaces a
// checker drops its own reference to the old one last).
#ifndef AUTHZ_PRIVILEGE_INDEX_CHECKER_H_
#define AUTHZ_PRIVILEGE_INDEX_CHECKER_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authz/export.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_index.h"
#include "authz/privilege_index_builder.h"
#include "authz/privilege_list.h"
#include "authz/privilege_map.h"
#include "framework/activation.h"

namespace Zeto {
namespace Authz {

template <InfoLevel L>
class AUTHZ_EXPORT PrivilegeIndexChecker : public PrivilegeChecker {
 public:
  // A checker that takes over `index`.
  static std::shared_ptr<PrivilegeIndexChecker> GetInstance(PrivilegeIndex&& index) {
    return std::make_shared<PrivilegeIndexChecker>(std::move(index));
  }
  // A checker of the grants of `map` (its lists in any order).
  static std::shared_ptr<PrivilegeIndexChecker> GetInstance(const PrivilegeMap& map) {
    PrivilegeIndexBuilder builder;
    builder.Add(map);
    return GetInstance(builder.Build());
  }

  explicit PrivilegeIndexChecker(PrivilegeIndex&& index) : index_(std::move(index)) {}

  // Zeto::Authz::PrivilegeChecker
  void AsyncValidate(const std::string& user,
                     const std::shared_ptr<Core::AsyncActivation>& activation,
                     const std::vector<MethodCollectionPrivilege>& privileges,
                     const Completion& completion) const override;

  // The index the checker decides from.
  const PrivilegeIndex& GetIndex() const { return index_; }

 private:
  PrivilegeIndex index_;
};

template <>
inline void PrivilegeIndexChecker<InfoLevel::VerdictOnly>::AsyncValidate(
    const std::string& user, const std::shared_ptr<Core::AsyncActivation>& /*activation*/,
    const std::vector<MethodCollectionPrivilege>& privileges, const Completion& completion) const {
  const PrivilegeIndex::Id userId =
      privileges.empty() ? PrivilegeIndex::kNone : index_.FindUser(user);
  for (const MethodCollectionPrivilege& record : privileges) {
    PrivilegeIndex::Held held;
    // A record without a list requires nothing beyond the user's entry.
    if (!index_.FindHeld(record.objectId, userId, held) ||
        (record.privileges && !index_.ForEachMissing(held, *record.privileges,
                                                     [](const std::string&) { return false; }))) {
      Detail::Refuse(nullptr, completion);
      return;
    }
  }
  completion(nullptr, nullptr);
}

template <>
inline void PrivilegeIndexChecker<InfoLevel::MissingPrivileges>::AsyncValidate(
    const std::string& user, const std::shared_ptr<Core::AsyncActivation>& /*activation*/,
    const std::vector<MethodCollectionPrivilege>& privileges, const Completion& completion) const {
  const PrivilegeIndex::Id userId =
      privileges.empty() ? PrivilegeIndex::kNone : index_.FindUser(user);
  std::shared_ptr<std::vector<MethodCollectionPrivilege>> failed;
  const auto fail = [&failed](MethodCollectionPrivilege record) {
    if (!failed) failed = std::make_shared<std::vector<MethodCollectionPrivilege>>();
    failed->push_back(std::move(record));
  };
  for (const MethodCollectionPrivilege& record : privileges) {
    PrivilegeIndex::Held held;
    if (!index_.FindHeld(record.objectId, userId, held)) {
      fail(record);  // the whole record, sharing its list
      continue;
    }
    if (!record.privileges) continue;
    PrivilegeList missing;
    index_.ForEachMissing(held, *record.privileges, [&missing](const std::string& name) {
      if (!missing) missing = std::make_shared<std::vector<std::string>>();
      missing->push_back(name);
      return true;
    });
    if (missing) {
      fail(MethodCollectionPrivilege(record.objectId, record.method, record.path,
                                     std::move(missing)));
    }
  }
  if (!failed) {
    completion(nullptr, nullptr);
    return;
  }
  Detail::Refuse(std::move(failed), completion);
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_INDEX_CHECKER_H_
