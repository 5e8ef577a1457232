// SPDX-License-Identifier: Apache-2.0
// JsonPrivComponent reads the component (or product) object of the
// "privilege" section: its "default" object and its interface objects are
// read into a working list of packages, and only when the whole component
// has been read are the non-empty packages appended to the model. A failed
// component therefore leaves the model's packages as they were.
#ifndef AUTHZ_METADATA_JSON_PRIV_COMPONENT_H_
#define AUTHZ_METADATA_JSON_PRIV_COMPONENT_H_

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/utility/string_view.hpp>
#include <rapidjson/document.h>

#include "authz/authz_info.h"
#include "authz/internal/json_place.h"
#include "authz/internal/wrong_type.h"
#include "authz/metadata/json_priv_default_pack.h"
#include "authz/metadata/json_priv_iface.h"
#include "authz/package.h"
#include "authz/privilege_list.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

struct JsonPrivComponent {
  // Reads `component`, found at `place`, member by member in document order:
  // "name" is skipped, "default" holds default privileges per package, any
  // other member is an interface (its package is the text before its last
  // "."). Then moves every non-empty working package to the end of
  // info->packages. True when the component has no member but "name", or
  // when at least one package was stored; false, without a line or message,
  // when every package built is empty. A value of the wrong type logs its
  // place, appends "zeto.authz.json.parse.type" and gives false with nothing
  // stored.
  bool Process(const rapidjson::Value& component, const JsonPlace& place) {
    if (!component.IsObject()) {
      ReportWrongType(logger, messages, place, kExpectObject);
      return false;
    }
    bool result = true;
    for (auto member = component.MemberBegin(); member != component.MemberEnd(); ++member) {
      const char* const name = member->name.GetString();
      if (std::strcmp(name, "name") == 0) continue;
      bool read;
      if (std::strcmp(name, "default") == 0) {
        read = JsonPrivDefaultPack<std::vector<Package>>{packages, logger}.Process(
            member->value, AppendPrivs, GetPackage, place.Child(name));
      } else {
        const boost::string_view packageName = AuthzInfo::ExtractPackageName(name);
        Package& package =
            GetPackage(std::string(packageName.data(), packageName.size()), packages);
        read = JsonPrivIface{package, std::string(name) + '.', logger}.Process(
            member->value, AppendPrivs, place.Child(name));
      }
      if (!read) {
        AppendWrongTypeMessage(messages);
        return false;
      }
      result = false;
    }
    for (Package& package : packages) {
      if (package.empty()) continue;
      info->packages.push_back(std::move(package));
      result = true;
    }
    return result;
  }

  // Appends the text of every element of `array` to `privileges` (made when
  // null), in order. False when `array` is not an array or an element is not
  // a string; `privileges` then holds the elements before it.
  static bool AppendPrivs(const rapidjson::Value& array, PrivilegeList& privileges) {
    if (!array.IsArray()) return false;
    if (!privileges) privileges = std::make_shared<std::vector<std::string>>();
    privileges->reserve(privileges->size() + array.Size());
    for (auto element = array.Begin(); element != array.End(); ++element) {
      if (!element->IsString()) return false;
      privileges->emplace_back(element->GetString());
    }
    return true;
  }

  // The first package of `packages` named `name`; when there is none, a new
  // empty package of that name appended to `packages`. The reference is
  // valid until the next package is appended.
  static Package& GetPackage(const std::string& name, std::vector<Package>& packages) {
    for (Package& package : packages) {
      if (package.name == name) return package;
    }
    packages.emplace_back();
    packages.back().name = name;
    return packages.back();
  }

  const std::shared_ptr<AuthzInfo>& info;
  const std::shared_ptr<Log::Logger>& logger;
  std::vector<Package> packages;     // the working list, in order of first mention
  std::list<BaseMessage>& messages;  // receives "zeto.authz.json.parse.type" only
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_JSON_PRIV_COMPONENT_H_
