// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// The names of the privileges of some requirement records, each once, in
// ascending byte order, joined by "," (no blanks): the text that refusals
// and their log lines show.
#ifndef AUTHZ_INTERNAL_DISTINCT_PRIVILEGE_NAMES_H_
#define AUTHZ_INTERNAL_DISTINCT_PRIVILEGE_NAMES_H_

#include <set>
#include <string>
#include <vector>

#include "authz/method_collection_privilege.h"

namespace Zeto {
namespace Authz {

inline std::string DistinctPrivilegeNames(const std::vector<MethodCollectionPrivilege>& records) {
  std::set<std::string> names;
  for (const MethodCollectionPrivilege& record : records) {
    // Deliberate (see doc/design.md): a record without a list adds no name.
    if (record.privileges) names.insert(record.privileges->begin(), record.privileges->end());
  }
  std::string joined;
  for (auto name = names.begin(); name != names.end(); ++name) {
    if (name != names.begin()) joined += ',';  // an empty name keeps its place
    joined += *name;
  }
  return joined;
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_DISTINCT_PRIVILEGE_NAMES_H_
