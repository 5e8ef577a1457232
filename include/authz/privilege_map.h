// SPDX-License-Identifier: Apache-2.0
// The privileges granted to users: object identifier, then user name, then
// the names of the privileges that user holds on that object (sorted
// ascending after a load; duplicates kept).
#ifndef AUTHZ_PRIVILEGE_MAP_H_
#define AUTHZ_PRIVILEGE_MAP_H_

#include <string>
#include <unordered_map>
#include <vector>

namespace Zeto {
namespace Authz {

using PrivilegeMap =
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>>;

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_MAP_H_
