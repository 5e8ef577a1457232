// SPDX-License-Identifier: Apache-2.0
// JsonPrivilege reads the "privilege" section of a metadata document: it
// picks the section's "component" member (or, without one, its "product"
// member) and has JsonPrivComponent turn it into packages of the model.
#ifndef AUTHZ_METADATA_JSON_PRIVILEGE_H_
#define AUTHZ_METADATA_JSON_PRIVILEGE_H_

#include <list>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "authz/authz_info.h"
#include "authz/authz_messages.h"
#include "authz/internal/json_place.h"
#include "authz/internal/log_line.h"
#include "authz/internal/wrong_type.h"
#include "authz/metadata/find_member.h"
#include "authz/metadata/json_priv_component.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

struct JsonPrivilege {
  // Reads the section value (the root's "privilege" member). True when the
  // component was read successfully (see JsonPrivComponent::Process). Without
  // "component" and "product" appends "zeto.authz.json.no.item" with the
  // argument "component/product" and logs that it was not found; a section
  // or component that is not an object is a wrong type.
  bool Process(const rapidjson::Value& section) {
    const JsonPlace place{nullptr, "privilege"};
    if (!section.IsObject()) {
      ReportWrongType(logger, messages, place, kExpectObject);
      return false;
    }
    const auto member = FindComponent(section);
    if (member == section.MemberEnd()) {
      const std::string text = std::string("component") + "/" + "product";
      messages.push_back(Message<AuthzTag>("zeto.authz.json.no.item", text));
      LogLine(logger, 3, "AuthzMetadata: '", text, "' not found");
      return false;
    }
    JsonPrivComponent component{info, logger, {}, messages};
    return component.Process(member->value, place.Child(member->name.GetString()));
  }

  const std::shared_ptr<AuthzInfo>& info;
  const std::shared_ptr<Log::Logger>& logger;
  std::list<BaseMessage>& messages;
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_JSON_PRIVILEGE_H_
