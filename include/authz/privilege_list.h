// SPDX-License-Identifier: Apache-2.0
// A privilege list names the privileges required at one place of the model.
// It is made once by the loader and then shared, never modified; null means
// that no privileges were given there.
#ifndef AUTHZ_PRIVILEGE_LIST_H_
#define AUTHZ_PRIVILEGE_LIST_H_

#include <memory>
#include <string>
#include <vector>

namespace Zeto {
namespace Authz {

using PrivilegeList = std::shared_ptr<std::vector<std::string>>;

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_LIST_H_
