// SPDX-License-Identifier: Apache-2.0
// PrivilegeChecker decides whether a user holds every privilege that a call
// requires. AsyncValidate calls `completion` exactly once, on the calling
// thread, before it returns: with a null error when the user holds them all,
// otherwise with an Unauthorized error value and, at the detailed level, the
// records of what is missing.
#ifndef AUTHZ_PRIVILEGE_CHECKER_H_
#define AUTHZ_PRIVILEGE_CHECKER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authz/export.h"
#include "authz/method_collection_privilege.h"
#include "framework/activation.h"
#include "framework/compound_values.h"

namespace Zeto {
namespace Authz {

class AUTHZ_EXPORT PrivilegeChecker {
 public:
  using FailedPrivileges = std::shared_ptr<const std::vector<MethodCollectionPrivilege>>;
  using Completion = std::function<void(const std::shared_ptr<const Data::ErrorValue>& error,
                                        const FailedPrivileges& failed)>;

  virtual void AsyncValidate(const std::string& user,
                             const std::shared_ptr<Core::AsyncActivation>& activation,
                             const std::vector<MethodCollectionPrivilege>& privileges,
                             const Completion& completion) const = 0;
  virtual ~PrivilegeChecker() = default;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_CHECKER_H_
