// SPDX-License-Identifier: Apache-2.0
// AuthnSection reads the "authentication" section of a metadata document
// into the model's scheme tables. Schemes are declared under "schemes" as a
// symbolic name standing for a scheme identifier; the level objects
// "packages", "services" and "operations" list, per name, the symbolic names
// it accepts, which are replaced by their identifiers. The dictionary is
// local to one section and fills as its members are read, so "schemes" must
// come before the levels that use it. A name already in a table keeps its
// first list. A failure stops the section where it happened: level objects
// stored before it stay stored.
#ifndef AUTHZ_METADATA_AUTHN_SECTION_H_
#define AUTHZ_METADATA_AUTHN_SECTION_H_

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "authz/authn_schemas_config.h"
#include "authz/authz_info.h"
#include "authz/authz_messages.h"
#include "authz/internal/json_place.h"
#include "authz/internal/log_line.h"
#include "authz/internal/wrong_type.h"
#include "authz/metadata/find_member.h"
#include "authz/metadata/schema_level.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

struct AuthnSection {
  using SchemeTable = AuthnSchemasConfig::SchemeTable;

  // Reads the section value (the root's "authentication" member): its
  // "component" member, or without one its "product" member, member by
  // member in document order. True when every level object was stored.
  bool Process(const rapidjson::Value& section) {
    const JsonPlace place{nullptr, "authentication"};
    if (!section.IsObject()) return UnexpectedType();
    const auto member = FindComponent(section);
    if (member == section.MemberEnd()) {
      LogLine(logger, 3, "Neither component nor product section found in authn. metadata!");
      messages.push_back(Message<AuthzTag>("zeto.authz.json.no.item", "product"));
      return false;
    }
    // A "component" of the wrong type does not fall back to "product".
    const rapidjson::Value& component = member->value;
    if (!component.IsObject()) return UnexpectedType();
    const JsonPlace componentPlace = place.Child(member->name.GetString());

    AuthnSchemasConfig& tables = info->authnSchemas;
    for (auto item = component.MemberBegin(); item != component.MemberEnd(); ++item) {
      const char* const name = item->name.GetString();
      bool read = true;
      if (std::strcmp(name, "schemes") == 0) {
        read = BuildSchemaDictionary(item->value, componentPlace.Child("schemes"));
      } else if (std::strcmp(name, "packages") == 0) {
        read = ParseSchemas(
            item->value, [&tables](SchemeTable&& table) { tables.packageSchemes.merge(table); },
            SchemaLevel::Packages, componentPlace.Child("packages"));
      } else if (std::strcmp(name, "services") == 0) {
        read = ParseSchemas(
            item->value, [&tables](SchemeTable&& table) { tables.serviceSchemes.merge(table); },
            SchemaLevel::Services, componentPlace.Child("services"));
      } else if (std::strcmp(name, "operations") == 0) {
        read = ParseSchemas(
            item->value, [&tables](SchemeTable&& table) { tables.operationSchemes.merge(table); },
            SchemaLevel::Operations, componentPlace.Child("operations"));
      }
      if (!read) return false;
    }
    return true;
  }

  // Adds the scheme objects of `schemesObject`, found at `place`, to the
  // dictionary: each member S whose object has an "authenticationScheme"
  // string stands for that string; a later definition replaces an earlier
  // one. False, with the wrong-type line and message, when `schemesObject`
  // or a scheme entry is not an object or "authenticationScheme" is not a
  // string.
  bool BuildSchemaDictionary(const rapidjson::Value& schemesObject, const JsonPlace& place) {
    if (!schemesObject.IsObject()) {
      ReportWrongType(logger, messages, place, kExpectObject);
      return false;
    }
    for (auto scheme = schemesObject.MemberBegin(); scheme != schemesObject.MemberEnd(); ++scheme) {
      const JsonPlace schemePlace = place.Child(scheme->name.GetString());
      const rapidjson::Value& definition = scheme->value;
      if (!definition.IsObject()) {
        ReportWrongType(logger, messages, schemePlace, kExpectObject);
        return false;
      }
      for (auto field = definition.MemberBegin(); field != definition.MemberEnd(); ++field) {
        if (std::strcmp(field->name.GetString(), "authenticationScheme") != 0) continue;
        if (!field->value.IsString()) {
          ReportWrongType(logger, messages, schemePlace.Child("authenticationScheme"),
                          kExpectString);
          return false;
        }
        schemes[scheme->name.GetString()] = field->value.GetString();
      }
    }
    return true;
  }

  // Reads the level object `levelObject`, found at `place`, into a new
  // table: each member N lists scheme names, each replaced by its identifier
  // from the dictionary (a repeated N continues its list). Hands the finished
  // table to `store`, a callable taking SchemeTable&&, and returns true. On
  // any failure nothing of the level object is stored: a member that is not
  // an array (or an element that is not a string), a name the dictionary
  // does not define or defines as the empty text, and the no-authentication
  // scheme anywhere but at operation level.
  template <typename Store>
  bool ParseSchemas(const rapidjson::Value& levelObject, Store&& store, SchemaLevel level,
                    const JsonPlace& place) {
    if (!levelObject.IsObject()) {
      ReportWrongType(logger, messages, place, kExpectObject);
      return false;
    }
    SchemeTable table;
    for (auto member = levelObject.MemberBegin(); member != levelObject.MemberEnd(); ++member) {
      const char* const name = member->name.GetString();
      const rapidjson::Value& array = member->value;
      if (!array.IsArray()) {
        // Kept text (see doc/design.md): "unexpeced".
        LogLine(logger, 3, "Authentication metadata parse error: unexpeced type!");
        AppendWrongTypeMessage(messages);
        return false;
      }
      std::vector<std::string>& ids = table[name];
      for (auto element = array.Begin(); element != array.End(); ++element) {
        if (!element->IsString()) {
          ReportWrongType(logger, messages, place.Child(name), kExpectStringArray);
          return false;
        }
        const char* const schemeName = element->GetString();
        const auto found = schemes.find(schemeName);
        if (found == schemes.end() || found->second.empty()) {
          LogLine(logger, 3, "Authentication metadata: undefined schema!");
          messages.push_back(Message<AuthzTag>("zeto.authz.json.no.item", schemeName));
          return false;
        }
        if (level != SchemaLevel::Operations &&
            found->second == info->authnSchemas.noAuthenticationScheme) {
          LogLine(logger, 3, name,
                  " cannot be marked as anonymous. Scheme NoAuthentication is allowed on "
                  "operations level only.");
          messages.push_back(Message<AuthzTag>("zeto.authz.json.reject.anon"));
          return false;
        }
        ids.push_back(found->second);
      }
    }
    store(std::move(table));
    return true;
  }

  const std::shared_ptr<AuthzInfo>& info;
  const std::shared_ptr<Log::Logger>& logger;
  std::list<BaseMessage>& messages;
  std::map<std::string, std::string> schemes;  // scheme name to scheme identifier

 private:
  // The section or its component is not an object.
  bool UnexpectedType() {
    LogLine(logger, 3, "Authentication metadata parse error: unexpected type!");
    AppendWrongTypeMessage(messages);
    return false;
  }
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_AUTHN_SECTION_H_
