// SPDX-License-Identifier: Apache-2.0
// ServingState is what the authorization filter decides a call against: one
// authorization model and one privilege checker, taken together. A state
// never changes; a service that takes new documents makes a new state and
// publishes it (published_serving_state.h), and each call is decided against
// the one state it started with.
//
// The model and the checker must not change once they are in a state. Any
// number of threads may read a state at once.
#ifndef AUTHZ_FILTER_SERVING_STATE_H_
#define AUTHZ_FILTER_SERVING_STATE_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/utility/string_view.hpp>

#include "authz/authz_info.h"
#include "authz/export.h"
#include "authz/package.h"
#include "authz/privilege_checker.h"

namespace Zeto {
namespace Authz {
namespace Filter {

class AUTHZ_EXPORT ServingState {
 public:
  // A state of `authzInfo` and `privilegeChecker`; null when either is null.
  static std::shared_ptr<const ServingState> Make(
      std::shared_ptr<AuthzInfo> authzInfo, std::shared_ptr<PrivilegeChecker> privilegeChecker);

  const std::shared_ptr<AuthzInfo>& GetAuthzInfo() const { return authzInfo_; }
  const std::shared_ptr<PrivilegeChecker>& GetPrivilegeChecker() const { return privilegeChecker_; }

  // The scheme ids that AuthnSchemasConfig::FindSchema would give for
  // `operationId`, in place; null when no level declares the operation.
  const std::vector<std::string>* FindSchemes(const std::string& operationId) const;

  // The first package of the model named `name`, as the model's own lookup
  // finds it, without scanning the packages; null when there is none.
  const Package* FindPackage(boost::string_view name) const;

  // Use Make.
  ServingState(std::shared_ptr<AuthzInfo> authzInfo,
               std::shared_ptr<PrivilegeChecker> privilegeChecker);

 private:
  std::shared_ptr<AuthzInfo> authzInfo_;
  std::shared_ptr<PrivilegeChecker> privilegeChecker_;
  // The first package of each name. It is used only while the package list
  // is the one it was made from (same storage, same length).
  std::unordered_map<std::string, const Package*> packageIndex_;
  const Package* indexedPackages_;
  std::size_t indexedCount_;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_SERVING_STATE_H_
