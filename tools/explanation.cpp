// SPDX-License-Identifier: Apache-2.0
#include "explanation.h"

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <utility>

#include "authz/authz_info.h"
#include "framework/method_identifier.h"
#include "messages/base_message.h"
#include "printable.h"
#include "value_outline.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Rebuilds how a decision came about and renders it as text. ExplainDecision repeats the scheme,
// privilege and path lookups for the call, fills an Explanation stage by stage and returns where
// the decision ended, so later fields keep their defaults. The outcome is not worked out again: it
// is copied from the decision, whose checked list also replaces the rebuilt requirements when the
// two differ. ExplanationLines then works from that structure alone and stops at the matching
// stages. Explain runs the two in sequence.
std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += ", ";
    joined += Printable(text);
  }
  return joined;
}

// The origin of the argument-independent requirement of `operation`: the
// same lookup that the model makes for it.
RequirementOrigin OperationOrigin(const AuthzInfo& model, const std::string& interfaceName,
                                  const std::string& operation) {
  RequirementOrigin origin;
  origin.operation = operation;
  const std::string packageName = AuthzInfo::ExtractPackageName(interfaceName).to_string();
  for (const Package& package : model.packages) {
    // The first package with this name settles the origin; the loop returns from it whether or not
    // the operation is found there.
    if (package.name != packageName) continue;
    const auto method = package.methods.find(operation);
    // A null or empty list counts as no list of its own, so the package default is named instead.
    // An entry with an empty list gives PackageDefault with operationHasEntry true; no entry at
    // all gives the same kind with false.
    if (method != package.methods.end() && method->second.privileges &&
        !method->second.privileges->empty()) {
      origin.kind = RequirementOrigin::Kind::OperationList;
      return origin;
    }
    origin.kind = RequirementOrigin::Kind::PackageDefault;
    origin.package = packageName;
    origin.operationHasEntry = method != package.methods.end();
    return origin;
  }
  // Reached when the model has no package of that name. The origin then keeps its default kind,
  // OperationList, and an empty package.
  return origin;
}

RequirementOrigin PathOrigin(const std::string& operation, const std::string& path) {
  RequirementOrigin origin;
  origin.kind = RequirementOrigin::Kind::Path;
  origin.operation = operation;
  origin.path = path;
  return origin;
}

// The text a walk message carries: its argument ("Field 'account' not
// found."), or its whole default text when it has none.
std::string Reason(const BaseMessage& message) {
  return message.args.empty() ? message.defaultMessage : message.args.front();
}

// Walks one parameter path the way the filter's extraction does, counting
// what it reached, and appends the requirements it produced.
PathWalk WalkPath(const MethodParamsPrivilege& param,
                  const std::shared_ptr<const Data::DataValue>& input,
                  std::vector<MethodCollectionPrivilege>& requirements) {
  PathWalk walk;
  walk.path = param.path;
  walk.privileges = param.privileges;
  walk.walked = true;

  // This first walk just counts the values reached, which the extraction below does not tell. Its
  // messages are dropped because the reasons are taken from the extraction; keeping both could
  // list a reason twice.
  std::list<BaseMessage> ignored;
  std::size_t reached = 0;
  AuthzInfo::RemoveMethodNameAndVisitValueByPath(
      param.path, input, [&reached](const std::shared_ptr<const Data::DataValue>&) { ++reached; },
      ignored);
  walk.reached = reached;

  // The extraction takes a list of paths. Giving it a list of one ties the refusal, the messages
  // and the requirements to this path.
  auto one = std::make_shared<std::vector<MethodParamsPrivilege>>();
  one->push_back(MethodParamsPrivilege(param.path, param.method, param.privileges));
  std::vector<MethodCollectionPrivilege> found;
  std::list<BaseMessage> messages;
  walk.refused = !AuthzInfo::ExtractFromArguments(one, input, std::back_inserter(found), messages);
  for (const BaseMessage& message : messages) walk.reasons.push_back(Reason(message));
  // After a refusal objects stays 0 and whatever was found is dropped, so a partly read path adds
  // no requirements. Otherwise a path that reaches three values, one of them an unset optional,
  // ends with reached 3 and objects 2.
  if (!walk.refused) {
    walk.objects = found.size();
    requirements.insert(requirements.end(), found.begin(), found.end());
  }
  return walk;
}

// Compares position by position, so the same requirements in another order count as different. The
// origin is left out because the checked list carries none.
bool SameRequirements(const std::vector<ExplainedRequirement>& explained,
                      const std::vector<MethodCollectionPrivilege>& checked) {
  if (explained.size() != checked.size()) return false;
  for (std::size_t i = 0; i < checked.size(); ++i) {
    const MethodCollectionPrivilege& a = explained[i].requirement;
    const MethodCollectionPrivilege& b = checked[i];
    if (a.objectId != b.objectId || a.method != b.method || a.path != b.path ||
        a.privileges != b.privileges) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The authorization and decision must belong to this call, or the lookups would explain something
// else. call.input must not be null: it is outlined before the first return, even for a call
// refused before authorization.
Explanation ExplainDecision(const Authorization& authorization, const Call& call,
                            const Decision& decision) {
  Explanation explanation;
  explanation.hasUser = call.hasUser;
  explanation.user = call.user;
  explanation.input = OutlineValue(*call.input);
  explanation.requireUser = call.requireUser;
  explanation.requireUserRefused = !decision.authorizationReached;
  explanation.interfaceName = call.interfaceName;
  explanation.allowed = decision.allowed;
  // Nothing was looked up for such a call, so schemes and requirementsState stay at NotLooked.
  if (!decision.authorizationReached) return explanation;

  const AuthnSchemasConfig& schemas = authorization.model->authnSchemas;
  const std::string operation = call.interfaceName + "." + call.methodName;
  // FindSchema fills schemeIds as it looks. When it finds no schema, the set of anonymous
  // operations tells an operation declared anonymous from one without metadata, and in both cases
  // no requirement is looked up.
  if (!schemas.FindSchema(operation, explanation.schemeIds)) {
    explanation.schemes = schemas.anonymousOperations.count(operation) != 0
                              ? Explanation::Schemes::Anonymous
                              : Explanation::Schemes::NoMetadata;
    return explanation;
  }
  explanation.schemes = Explanation::Schemes::Declared;

  // The same lookups the filter makes, path by path, so that every
  // requirement and every note is told with the place it comes from.
  std::vector<MethodCollectionPrivilege> requirements;
  auto method = std::make_shared<const Core::MethodIdentifier>(call.interfaceName, call.methodName);
  // One call gives two results: requirements that do not depend on the arguments arrive through
  // the inserter, and the parameter paths still to be walked are returned.
  const auto paramPaths =
      authorization.model->GetMethodPrivilegeSpec(method, std::back_inserter(requirements));
  const RequirementOrigin operationOrigin =
      OperationOrigin(*authorization.model, call.interfaceName, operation);
  // These share one origin, since they come from a single lookup for the operation. They go in
  // before the path requirements, and that order matters to SameRequirements.
  for (const MethodCollectionPrivilege& requirement : requirements) {
    explanation.requirements.push_back({requirement, operationOrigin});
  }
  bool refused = false;
  for (const MethodParamsPrivilege& param : *paramPaths) {
    // Once a path has refused the arguments, the later ones are still recorded, but with walked
    // false. With three paths and a refusal at the second, the third is listed as not walked.
    if (refused) {
      PathWalk skipped;
      skipped.path = param.path;
      skipped.privileges = param.privileges;
      explanation.paths.push_back(std::move(skipped));
      continue;
    }
    std::vector<MethodCollectionPrivilege> found;
    explanation.paths.push_back(WalkPath(param, call.input, found));
    refused = explanation.paths.back().refused;
    for (MethodCollectionPrivilege& requirement : found) {
      explanation.requirements.push_back(
          {std::move(requirement), PathOrigin(operation, param.path)});
    }
  }
  // The requirements gathered before the refusal are an incomplete list, so they are cleared
  // rather than shown as the whole. The paths stay, because they hold the reasons for the refusal.
  if (refused) {
    explanation.requirementsState = Explanation::Requirements::Unreadable;
    explanation.requirements.clear();
    return explanation;
  }
  explanation.requirementsState = Explanation::Requirements::Listed;
  explanation.checkerConsulted = decision.checkerConsulted;
  // What the checker was given is what was decided: should the lookups made
  // here ever differ from the filter's, its list is the one told.
  if (decision.checkerConsulted && !SameRequirements(explanation.requirements, decision.checked)) {
    explanation.requirements.clear();
    for (const MethodCollectionPrivilege& checked : decision.checked) {
      // A checked requirement carries no origin, so it is derived from the path: an empty path
      // means the operation's own list or the package default.
      explanation.requirements.push_back(
          {checked, checked.path.empty() ? operationOrigin : PathOrigin(operation, checked.path)});
    }
  }
  if (decision.allowed || !decision.checkerConsulted) return explanation;

  // Kept as a separate flag so that a null list, which means not reported, is not mistaken for a
  // list with nothing in it.
  explanation.missingReported = decision.missing != nullptr;
  if (!decision.missing) return explanation;
  for (const MethodCollectionPrivilege& missing : *decision.missing) {
    MissingRequirement entry{
        missing,
        missing.path.empty() ? operationOrigin : PathOrigin(missing.method, missing.path),
        false,
        {}};
    // The privilege map is keyed by object, then by user. If either key is absent, the entry keeps
    // userHasEntry false and an empty held list, which the text shows as holding nothing.
    const auto object = authorization.privileges->find(missing.objectId);
    if (object != authorization.privileges->end()) {
      const auto user = object->second.find(call.user);
      if (user != object->second.end()) {
        entry.userHasEntry = true;
        entry.held = user->second;
      }
    }
    explanation.missing.push_back(std::move(entry));
  }
  return explanation;
}

std::string DescribeOrigin(const RequirementOrigin& origin) {
  switch (origin.kind) {
    case RequirementOrigin::Kind::OperationList:
      return "own list of " + Printable(origin.operation);
    case RequirementOrigin::Kind::PackageDefault:
      return "default of package " + Printable(origin.package) + "; " +
             Printable(origin.operation) +
             (origin.operationHasEntry ? " lists no privileges of its own"
                                       : " has no entry of its own");
    case RequirementOrigin::Kind::Path:
      return "path " + Printable(origin.path);
  }
  // Gives a result after the switch, whose cases each return; a kind outside the enumerators would
  // end here with an empty text.
  return std::string();
}

namespace {

// "Billing.Charge on shop.orders.Billing.charge (own list of shop.orders.Billing.charge)"
std::string Describe(const MethodCollectionPrivilege& requirement,
                     const RequirementOrigin& origin) {
  const std::string privileges = requirement.privileges && !requirement.privileges->empty()
                                     ? Join(*requirement.privileges)
                                     : std::string("(no privilege)");
  return privileges + " on " + Printable(requirement.objectId) + " (" + DescribeOrigin(origin) +
         ")";
}

}  // namespace

// The lines follow the order of the decision: user, input, require-user, schemes, requirements,
// path notes and, for a refusal, what was missing. Each stage that ended the decision returns
// early, so no line speaks of a step that was not taken.
std::vector<std::string> ExplanationLines(const Explanation& explanation) {
  std::vector<std::string> lines;
  lines.push_back(explanation.hasUser ? "user: " + Printable(explanation.user)
                                      : std::string("user: none (no authentication data)"));
  lines.push_back("input: " + explanation.input);
  if (explanation.requireUser) {
    const std::string rule =
        "require-user: " + Printable(explanation.interfaceName) + " requires a caller; ";
    lines.push_back(rule + (explanation.requireUserRefused
                                ? "the call has none: refused before authorization"
                                : "the call has one: passed on to authorization"));
    if (explanation.requireUserRefused) {
      lines.push_back("requires: nothing looked at");
      return lines;
    }
  }

  // The cases without declared schemes return, since no requirement was looked up for them. Only
  // Declared leaves the switch and goes on to the requirements.
  switch (explanation.schemes) {
    case Explanation::Schemes::Anonymous:
      lines.push_back("schemes: none; the operation is anonymous");
      lines.push_back("requires: nothing looked at");
      return lines;
    case Explanation::Schemes::NoMetadata:
    case Explanation::Schemes::NotLooked:
      lines.push_back("schemes: none; the operation has no authentication metadata");
      lines.push_back("requires: nothing looked at");
      return lines;
    case Explanation::Schemes::Declared:
      lines.push_back("schemes: " + (explanation.schemeIds.empty() ? std::string("(empty list)")
                                                                   : Join(explanation.schemeIds)));
      break;
  }

  // Must come before the check for an empty list below: the requirements were cleared for this
  // state, and the output would otherwise claim that nothing is required.
  if (explanation.requirementsState == Explanation::Requirements::Unreadable) {
    lines.push_back("requires: unknown; the arguments could not be read");
    for (const PathWalk& walk : explanation.paths) {
      if (!walk.refused) continue;
      const std::string place = "error: path " + Printable(walk.path) + ": ";
      // The extraction refuses an empty list without a message.
      if (walk.reasons.empty()) lines.push_back(place + "an empty list names no object");
      for (const std::string& reason : walk.reasons) lines.push_back(place + Printable(reason));
    }
    return lines;
  }
  if (explanation.requirements.empty()) lines.push_back("requires: nothing");
  for (const ExplainedRequirement& requirement : explanation.requirements) {
    lines.push_back("requires: " + Describe(requirement.requirement, requirement.origin));
  }
  for (const PathWalk& walk : explanation.paths) {
    const std::string place = "note: path " + Printable(walk.path);
    // A path without objects always gets a note. With no reasons, reached 0 reads "reached
    // nothing", while reached 2 reads "reached only unset optionals"; with reasons, each one gets
    // its own line.
    if (walk.objects == 0) {
      if (walk.reasons.empty()) {
        lines.push_back(place +
                        (walk.reached == 0 ? " reached nothing" : " reached only unset optionals"));
      }
      for (const std::string& reason : walk.reasons) {
        lines.push_back(place + " reached nothing: " + Printable(reason));
      }
      continue;
    }
    // A path can yield objects and still carry messages, for instance when part of what it covers
    // was not found. The note then leaves out "reached nothing".
    for (const std::string& reason : walk.reasons) {
      lines.push_back(place + ": " + Printable(reason));
    }
  }
  if (explanation.allowed) {
    // The note needs all three conditions: with a user, a requirement or a require-user step in
    // the chain, the warning would not apply.
    if (!explanation.hasUser && explanation.requirements.empty() && !explanation.requireUser) {
      lines.push_back(
          "note: nothing is required, so a call without a user passes here unless the "
          "require-user filter stops it");
    }
    return lines;
  }
  if (!explanation.checkerConsulted) {
    // A refusal without the checker gets this line when there were requirements to check; with
    // none, the lines simply end.
    if (!explanation.requirements.empty()) lines.push_back("check: not made; the call has no user");
    return lines;
  }
  if (!explanation.missingReported) {
    lines.push_back("missing: not reported at --detail 0");
    return lines;
  }
  for (const MissingRequirement& missing : explanation.missing) {
    const std::string who =
        explanation.hasUser ? Printable(explanation.user) : std::string("the caller");
    // An entry with an empty list reads the same as no entry, "holds nothing". The object is
    // appended below, so the line tells what is missing beside what the user has on that same
    // object.
    const std::string held = missing.userHasEntry && !missing.held.empty()
                                 ? who + " holds " + Join(missing.held)
                                 : who + " holds nothing";
    lines.push_back("missing: " + Describe(missing.missing, missing.origin) + "; " + held + " on " +
                    Printable(missing.missing.objectId));
  }
  return lines;
}

std::vector<std::string> Explain(const Authorization& authorization, const Call& call,
                                 const Decision& decision) {
  return ExplanationLines(ExplainDecision(authorization, call, decision));
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
