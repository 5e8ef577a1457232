// SPDX-License-Identifier: Apache-2.0
// PrivilegeIndexBuilder makes a PrivilegeIndex straight from user-privilege
// documents, without a PrivilegeMap, or from a map. Load reads a document
// as AuthzDataJsonParser::Load does, with the same result and the same
// messages: what a failed load applied before its problem stays added, and
// a document that is not JSON adds nothing. Build then makes the index of
// everything added, which decides as a PrivilegeCheckerImpl made from the
// map that the same loads would have filled.
//
// While documents are read the builder keeps 12 bytes per privilege
// granted, in blocks that Build sorts in place and releases one by one as
// it writes the index.
#ifndef AUTHZ_PRIVILEGE_INDEX_BUILDER_H_
#define AUTHZ_PRIVILEGE_INDEX_BUILDER_H_

#include <cstddef>
#include <istream>
#include <list>
#include <memory>
#include <vector>

#include "authz/export.h"
#include "authz/internal/string_table.h"
#include "authz/privilege_index.h"
#include "authz/privilege_map.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

class AUTHZ_EXPORT PrivilegeIndexBuilder {
 public:
  PrivilegeIndexBuilder();
  ~PrivilegeIndexBuilder();
  PrivilegeIndexBuilder(const PrivilegeIndexBuilder&) = delete;
  PrivilegeIndexBuilder& operator=(const PrivilegeIndexBuilder&) = delete;

  // Reads one document from `stream`, as AuthzDataJsonParser::Load reads
  // it into a map. A load that would pass the index's limits (4 GiB of
  // object identifiers or of user names, 2^32 - 2 objects, users, names or
  // grants) fails as a document that is not JSON.
  bool Load(std::istream& stream, std::list<BaseMessage>& messages);
  bool Load(std::istream& stream);

  // Adds the grants of `map` (its lists in any order).
  void Add(const PrivilegeMap& map);

  // The index of everything added since the builder was made or last
  // built; the builder is empty afterwards.
  PrivilegeIndex Build();

  struct Grant;  // one grant as the builder keeps it (defined where it is used)

 private:
  class Sink;
  void Append(const Grant& grant);
  void Truncate(std::size_t grants);

  Detail::StringTable objects_;
  Detail::StringTable users_;
  Detail::StringTable names_;  // numbered as first seen
  // The grants, (object, user, name) numbers, in blocks of kBlock; a list
  // that holds no privilege is a grant of kNone.
  std::vector<std::unique_ptr<Grant[]>> blocks_;
  std::size_t grants_ = 0;
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGE_INDEX_BUILDER_H_
