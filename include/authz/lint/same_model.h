// SPDX-License-Identifier: Apache-2.0
// Whether two loads gave the same result: the same packages in the same
// order (names, default privileges, operations, their privileges and
// parameter paths, a missing list told apart from an empty one) and the
// same authentication-scheme tables; or the same privilege map. Two equal
// results give every call the same decision.
#ifndef AUTHZ_LINT_SAME_MODEL_H_
#define AUTHZ_LINT_SAME_MODEL_H_

#include "authz/authz_info.h"
#include "authz/export.h"
#include "authz/privilege_map.h"

namespace Zeto {
namespace Authz {
namespace Lint {

AUTHZ_EXPORT bool SameModel(const AuthzInfo& a, const AuthzInfo& b);
AUTHZ_EXPORT bool SamePrivileges(const PrivilegeMap& a, const PrivilegeMap& b);

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_LINT_SAME_MODEL_H_
