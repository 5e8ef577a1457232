// SPDX-License-Identifier: Apache-2.0
// LoadWithDocumentTree is the privilege-document load as it was first
// written: the whole document parsed into a RapidJSON tree, then applied
// with ParseList, then every list of the map sorted. It is kept as the
// reference that the event-based AuthzDataJsonParser::Load is compared
// with, by the tests and the benchmarks; the library does not use it.
#ifndef AUTHZ_PRIVILEGES_TREE_PRIVILEGE_LOADER_H_
#define AUTHZ_PRIVILEGES_TREE_PRIVILEGE_LOADER_H_

#include <istream>
#include <list>

#include <rapidjson/document.h>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_messages.h"
#include "authz/internal/sort_held.h"
#include "authz/privilege_map.h"
#include "json/istream_reader.h"
#include "messages/base_message.h"
#include "privileges/privilege_document_reader.h"

namespace Zeto {
namespace Authz {
namespace Detail {

inline bool LoadWithDocumentTree(std::istream& stream, PrivilegeMap& map,
                                 std::list<BaseMessage>& messages) {
  rapidjson::Document document;
  IStreamReader reader(stream);
  document.ParseStream<kPrivilegeDocumentParseFlags>(reader);
  if (document.HasParseError()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.parse"));
    return false;
  }
  if (!document.IsArray()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.array", "Root object"));
    return false;
  }
  if (!ParseList(document, map, messages)) return false;
  SortHeld(map);
  return true;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGES_TREE_PRIVILEGE_LOADER_H_
