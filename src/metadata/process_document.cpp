// SPDX-License-Identifier: Apache-2.0
#include "metadata/process_document.h"

#include "authz/authz_messages.h"
#include "authz/internal/log_line.h"
#include "authz/metadata/authn_section.h"
#include "authz/metadata/find_member.h"
#include "authz/metadata/json_privilege.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

// Takes a parsed JSON document from its root into the section readers, which share info, logger
// and messages. The parse result is tested before the root's type, because a failed parse leaves
// no root worth reading. A missing section is logged but is no failure, so the text {} gives true
// and adds no message.
bool ProcessDocument(const rapidjson::Document& document, const std::shared_ptr<AuthzInfo>& info,
                     const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages) {
  if (document.HasParseError()) {
    LogLine(logger, 3, "AuthzMetadata: Error parsing json metadata");
    messages.push_back(Message<AuthzTag>("zeto.authz.json.parse"));
    return false;
  }
  if (!document.IsObject()) {
    LogLine(logger, 3, "AuthzMetadata: Root is not an object");
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.object", "Root object"));
    return false;
  }

  // A privilege section that fails ends the load before authentication is looked up; nothing is
  // rolled back here.
  const auto privilege = FindMember(document, "privilege");
  if (privilege == document.MemberEnd()) {
    LogLine(logger, 3, "AuthzMetadata: privilege section not found.");
  } else if (!JsonPrivilege{info, logger, messages}.Process(privilege->value)) {
    return false;
  }

  const auto authentication = FindMember(document, "authentication");
  if (authentication == document.MemberEnd()) {
    LogLine(logger, 3, "AuthzMetadata: authentication section not found.");
    return true;
  }
  // By now privilege was absent or succeeded, so this result alone decides the outcome.
  return AuthnSection{info, logger, messages, {}}.Process(authentication->value);
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
