// SPDX-License-Identifier: Apache-2.0
#include "explanation.h"

#include <iterator>
#include <list>
#include <memory>

#include "framework/method_identifier.h"
#include "messages/base_message.h"
#include "printable.h"
#include "value_outline.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += ", ";
    joined += Printable(text);
  }
  return joined;
}

// "Billing.Charge on shop.orders.Billing.charge (operation shop.orders.Billing.charge)"
std::string Describe(const MethodCollectionPrivilege& requirement) {
  const std::string privileges = requirement.privileges && !requirement.privileges->empty()
                                     ? Join(*requirement.privileges)
                                     : std::string("(no privilege)");
  const std::string source = requirement.path.empty() ? "operation " + Printable(requirement.method)
                                                      : "path " + Printable(requirement.path);
  return privileges + " on " + Printable(requirement.objectId) + " (" + source + ")";
}

}  // namespace

std::vector<std::string> Explain(const Authorization& authorization, const Call& call,
                                 const Decision& decision) {
  std::vector<std::string> lines;
  lines.push_back(call.hasUser ? "user: " + Printable(call.user)
                               : std::string("user: none (no authentication data)"));
  lines.push_back("input: " + OutlineValue(*call.input));

  const AuthnSchemasConfig& schemas = authorization.model->authnSchemas;
  const std::string operation = call.interfaceName + "." + call.methodName;
  std::vector<std::string> schemes;
  if (!schemas.FindSchema(operation, schemes)) {
    if (schemas.anonymousOperations.count(operation) != 0) {
      lines.push_back("schemes: none; the operation is anonymous");
    } else {
      lines.push_back("schemes: none; the operation has no authentication metadata");
    }
    lines.push_back("requires: nothing looked at");
    return lines;
  }
  lines.push_back("schemes: " + (schemes.empty() ? std::string("(empty list)") : Join(schemes)));

  // The same lookups the filter makes, for the requirements of a call that
  // never reached the checker and for the notes about unused paths.
  std::vector<MethodCollectionPrivilege> requirements;
  auto method = std::make_shared<const Core::MethodIdentifier>(call.interfaceName, call.methodName);
  const auto paramPaths =
      authorization.model->GetMethodPrivilegeSpec(method, std::back_inserter(requirements));
  std::list<BaseMessage> notes;
  const bool extracted = AuthzInfo::ExtractFromArguments(paramPaths, call.input,
                                                         std::back_inserter(requirements), notes);
  if (!extracted) {
    lines.push_back("requires: unknown; the arguments could not be read");
    return lines;
  }
  if (decision.checkerConsulted) requirements = decision.checked;
  if (requirements.empty()) lines.push_back("requires: nothing");
  for (const MethodCollectionPrivilege& requirement : requirements) {
    lines.push_back("requires: " + Describe(requirement));
  }
  for (const BaseMessage& note : notes) {
    lines.push_back("note: " + Printable(note.defaultMessage));
  }
  if (decision.allowed || !decision.checkerConsulted) return lines;
  if (!decision.missing) {
    lines.push_back("missing: not reported at --detail 0");
    return lines;
  }
  for (const MethodCollectionPrivilege& missing : *decision.missing) {
    lines.push_back("missing: " + Describe(missing));
  }
  return lines;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
