// SPDX-License-Identifier: Apache-2.0
// A package of the model: its default privileges and its operations, each
// with its own privileges and per-argument privileges.
#ifndef AUTHZ_PACKAGE_H_
#define AUTHZ_PACKAGE_H_

#include <map>
#include <string>

#include "authz/privilege_list.h"

namespace Zeto {
namespace Authz {

struct Method {
  PrivilegeList privileges;  // null or empty: the operation has none of its own
  // Parameter path (method name, ".", path inside the input) to privileges.
  std::map<std::string, PrivilegeList> paramPrivileges;
};

struct Package {
  // True when the package has no default privileges (absent or an empty
  // list) and no operations at all.
  bool empty() const {
    return (!defaultPrivileges || defaultPrivileges->empty()) && methods.empty();
  }

  PrivilegeList defaultPrivileges;        // null when none were given
  std::map<std::string, Method> methods;  // keyed by operation identifier
  std::string name;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PACKAGE_H_
