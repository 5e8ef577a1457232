// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// JoinedList writes a privilege list into a log line: the names in order,
// each preceded by "," once the text written so far is not empty (so empty
// names at the front leave no leading comma). An empty list writes nothing.
#ifndef AUTHZ_INTERNAL_JOINED_LIST_H_
#define AUTHZ_INTERNAL_JOINED_LIST_H_

#include <ostream>
#include <string>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Metadata {

struct JoinedList {
  const std::vector<std::string>& names;
};

inline std::ostream& operator<<(std::ostream& out, const JoinedList& list) {
  bool written = false;
  for (const std::string& name : list.names) {
    if (written) out << ',';
    out << name;
    written = written || !name.empty();
  }
  return out;
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_JOINED_LIST_H_
