// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_record.h"

#include <string>

#include <boost/utility/string_view.hpp>

#include "authz/authn_schemas_config.h"

namespace Zeto {
namespace Authz {
namespace Observe {

// Turns a decision's enum values into fixed texts and works out which level a requirement came
// from. The texts are string literals, so callers never free them. VerdictName relies on
// IsForwarding to split outcomes, while SourceOf depends only on the requirement and the model it
// is given.
const char* FilterName(DecisionFilter filter) {
  switch (filter) {
    case DecisionFilter::Authorization:
      return "authz";
    case DecisionFilter::RequireUser:
      return "require_user";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new enumerator is left out.
  return "unknown";
}

const char* OutcomeName(DecisionOutcome outcome) {
  switch (outcome) {
    case DecisionOutcome::Allowed:
      return "allowed";
    case DecisionOutcome::NothingRequired:
      return "nothing_required";
    case DecisionOutcome::AnonymousOperation:
      return "anonymous_operation";
    case DecisionOutcome::Unauthorized:
      return "unauthorized";
    case DecisionOutcome::NoUser:
      return "no_user";
    case DecisionOutcome::ArgumentExtraction:
      return "argument_extraction";
    case DecisionOutcome::OperationNotFound:
      return "operation_not_found";
  }
  return "unknown";
}

const char* SourceName(RequirementSource source) {
  switch (source) {
    case RequirementSource::Operation:
      return "operation";
    case RequirementSource::PackageDefault:
      return "package_default";
    case RequirementSource::Path:
      return "path";
  }
  return "unknown";
}

bool IsForwarding(DecisionOutcome outcome) {
  return outcome == DecisionOutcome::Allowed || outcome == DecisionOutcome::NothingRequired ||
         outcome == DecisionOutcome::AnonymousOperation;
}

const char* VerdictName(const DecisionRecord& record) {
  // The enforced flag matters only for the other outcomes: NoUser with enforced false gives
  // "would_refuse", while Allowed gives "forwarded" either way.
  if (IsForwarding(record.outcome)) return "forwarded";
  return record.enforced ? "refused" : "would_refuse";
}

RequirementSource SourceOf(const AuthzInfo* model, const MethodCollectionPrivilege& requirement) {
  // Tested before the model, so a requirement with a path yields Path even when model is null.
  if (!requirement.path.empty()) return RequirementSource::Path;
  if (model == nullptr) return RequirementSource::Operation;
  // The operation-level requirement is the operation's own list when it has
  // a non-empty one, else its package's default (see GetMethodPrivilegeSpec).
  const boost::string_view packageName =
      AuthzInfo::ExtractPackageName(AuthnSchemasConfig::TrimLastToken(requirement.method));
  for (const Package& package : model->packages) {
    if (boost::string_view(package.name) != packageName) continue;
    const auto found = package.methods.find(requirement.method);
    // The privileges member is tested before it is dereferenced; an absent method, absent list or
    // empty list all fall through to the package default.
    if (found != package.methods.end() && found->second.privileges &&
        !found->second.privileges->empty()) {
      return RequirementSource::Operation;
    }
    return RequirementSource::PackageDefault;
  }
  // No package has that name, so the answer is the same as without a model.
  return RequirementSource::Operation;
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
