// SPDX-License-Identifier: Apache-2.0
// MethodCollectionPrivilege is one concrete requirement of a call: these
// privileges on this object. The object is a string taken from the call's
// arguments, or the operation identifier itself for the operation's own (or
// its package's default) privileges, whose path is then empty.
#ifndef AUTHZ_METHOD_COLLECTION_PRIVILEGE_H_
#define AUTHZ_METHOD_COLLECTION_PRIVILEGE_H_

#include <string>
#include <utility>

#include "authz/privilege_list.h"

namespace Zeto {
namespace Authz {

struct MethodCollectionPrivilege {
  MethodCollectionPrivilege(std::string objectId, std::string method, std::string path,
                            PrivilegeList privileges)
      : objectId(std::move(objectId)),
        method(std::move(method)),
        path(std::move(path)),
        privileges(std::move(privileges)) {}
  MethodCollectionPrivilege(const MethodCollectionPrivilege&) = default;  // shares the list
  MethodCollectionPrivilege(MethodCollectionPrivilege&&) = default;
  MethodCollectionPrivilege& operator=(const MethodCollectionPrivilege&) = default;
  MethodCollectionPrivilege& operator=(MethodCollectionPrivilege&&) = default;
  ~MethodCollectionPrivilege() = default;

  std::string objectId;
  std::string method;  // the operation identifier
  std::string path;    // the parameter path; empty for operation-level requirements
  PrivilegeList privileges;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METHOD_COLLECTION_PRIVILEGE_H_
