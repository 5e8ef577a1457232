// SPDX-License-Identifier: Apache-2.0
// JsonPrivIface reads one interface object of a component's privilege
// description into the working Package of the interface's package. A member
// without "." (start) gives the privileges of that method; a member with "."
// (start.order.id) gives the privileges bound to the value at that path in the
// arguments of the method named before the first "." (start).
#ifndef AUTHZ_METADATA_JSON_PRIV_IFACE_H_
#define AUTHZ_METADATA_JSON_PRIV_IFACE_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "authz/internal/joined_list.h"
#include "authz/internal/json_place.h"
#include "authz/internal/log_line.h"
#include "authz/internal/wrong_type.h"
#include "authz/package.h"
#include "authz/privilege_list.h"
#include "framework/logger.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

struct JsonPrivIface {
  // Reads `iface`, found at `place`, member by member in document order.
  // `append(value, list)` fills `list` from a privilege array and returns
  // false when `value` is not an array of strings. A later method member of
  // the same name replaces the earlier list; a repeated path member keeps
  // the earlier one (and is logged with the new one all the same). Returns
  // false, after a level-3 line naming the place, when `iface` is not an
  // object or a member is not an array of strings; the caller appends the
  // message and drops the working packages.
  template <typename Append>
  bool Process(const rapidjson::Value& iface, Append append, const JsonPlace& place) {
    if (!iface.IsObject()) {
      LogWrongType(logger, place, kExpectObject);
      return false;
    }
    // Members of one method usually follow each other: the method found
    // last is reused while the method name stays the same.
    std::string methodKey = prefix;
    Method* method = nullptr;
    for (auto member = iface.MemberBegin(); member != iface.MemberEnd(); ++member) {
      const char* const name = member->name.GetString();
      PrivilegeList list = std::make_shared<std::vector<std::string>>();
      if (!append(member->value, list)) {
        LogWrongType(logger, place.Child(name), kExpectStringArray);
        return false;
      }
      const char* const dot = std::strchr(name, '.');
      const std::size_t nameLength =
          dot == nullptr ? std::strlen(name) : static_cast<std::size_t>(dot - name);
      if (method == nullptr ||
          methodKey.compare(prefix.size(), std::string::npos, name, nameLength) != 0) {
        methodKey.replace(prefix.size(), std::string::npos, name, nameLength);
        auto found = package.methods.lower_bound(methodKey);
        if (found == package.methods.end() || found->first != methodKey) {
          found = package.methods.emplace_hint(found, methodKey, Method());
        }
        method = &found->second;
      }
      if (dot == nullptr) {
        method->privileges = list;
        LogLine(logger, 0, "Loading privileges for Interface.method '", methodKey,
                "': ", JoinedList{*list});
      } else {
        method->paramPrivileges.emplace(name, list);
        LogLine(logger, 0, "Loading privileges for Interface.method.objectId '", prefix, name,
                "': ", JoinedList{*list});
      }
    }
    return true;
  }

  Package& package;    // the working package of the interface's package
  std::string prefix;  // the interface identifier followed by "."
  const std::shared_ptr<Log::Logger>& logger;
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_JSON_PRIV_IFACE_H_
