// SPDX-License-Identifier: Apache-2.0
// MethodParamsPrivilege is one per-argument requirement of an operation: the
// privileges required on every object that the parameter path designates in
// the call's input. The path keeps its leading method-name segment.
#ifndef AUTHZ_METHOD_PARAMS_PRIVILEGE_H_
#define AUTHZ_METHOD_PARAMS_PRIVILEGE_H_

#include <string>
#include <utility>

#include "authz/privilege_list.h"

namespace Zeto {
namespace Authz {

struct MethodParamsPrivilege {
  MethodParamsPrivilege(std::string path, std::string method, PrivilegeList privileges)
      : path(std::move(path)), method(std::move(method)), privileges(std::move(privileges)) {}
  MethodParamsPrivilege(MethodParamsPrivilege&&) = default;
  MethodParamsPrivilege& operator=(MethodParamsPrivilege&&) = default;
  MethodParamsPrivilege(const MethodParamsPrivilege&) = delete;
  MethodParamsPrivilege& operator=(const MethodParamsPrivilege&) = delete;
  ~MethodParamsPrivilege() = default;

  std::string path;
  std::string method;  // the operation identifier
  PrivilegeList privileges;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METHOD_PARAMS_PRIVILEGE_H_
