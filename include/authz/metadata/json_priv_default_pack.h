// SPDX-License-Identifier: Apache-2.0
// JsonPrivDefaultPack reads the "default" object of a component's privilege
// description: one member per package name, whose privilege array becomes
// the default privileges of that package in the working container.
#ifndef AUTHZ_METADATA_JSON_PRIV_DEFAULT_PACK_H_
#define AUTHZ_METADATA_JSON_PRIV_DEFAULT_PACK_H_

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

// `Packages` is the working container of packages (a std::vector<Package>).
template <typename Packages>
struct JsonPrivDefaultPack {
  // Reads `defaults`, found at `place`, member by member in document order.
  // `getPackage(name, packages)` returns the working package of that name
  // (made when new); `append(value, list)` fills `list` from a privilege
  // array and returns false when `value` is not an array of strings. A later
  // entry for the same package replaces the earlier list. Returns false,
  // after a level-3 line naming the place, when `defaults` is not an object
  // or an entry is not an array of strings; the caller appends the message.
  template <typename Append, typename GetPackage>
  bool Process(const rapidjson::Value& defaults, Append append, GetPackage getPackage,
               const JsonPlace& place) {
    if (!defaults.IsObject()) {
      LogWrongType(logger, place, kExpectObject);
      return false;
    }
    bool seen = false;
    for (auto member = defaults.MemberBegin(); member != defaults.MemberEnd(); ++member) {
      const char* const name = member->name.GetString();
      PrivilegeList list = std::make_shared<std::vector<std::string>>();
      if (!append(member->value, list)) {
        LogWrongType(logger, place.Child(name), kExpectStringArray);
        return false;
      }
      Package& package = getPackage(std::string(name), packages);
      package.defaultPrivileges = list;
      LogLine(logger, 0, "Loading default privileges for package '", name,
              "': ", JoinedList{*list});
      seen = true;
    }
    if (!seen) LogLine(logger, 0, "No default privileges for package(s)");
    return true;
  }

  Packages& packages;
  const std::shared_ptr<Log::Logger>& logger;
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_JSON_PRIV_DEFAULT_PACK_H_
