// SPDX-License-Identifier: Apache-2.0
// How a decision came about, as a structure: the user, how the input was
// read, the require-user step when the chain has one, the authentication
// schemes the operation declares, every requirement the call produced with
// where it comes from (the operation's own list, its package's default, or a
// parameter path), what each parameter path reached, and after a refusal at
// detail 1 which privileges were missing on which object and what the user
// holds there. ExplanationLines renders it as the lines that --explain
// prints; the JSON report writes the structure itself.
#ifndef TOOLS_EXPLANATION_H_
#define TOOLS_EXPLANATION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "authorization.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_list.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Where an argument-independent or per-argument requirement comes from.
struct RequirementOrigin {
  enum class Kind { OperationList, PackageDefault, Path };
  Kind kind = Kind::OperationList;
  std::string operation;           // the operation identifier
  std::string package;             // PackageDefault: the package whose default applies
  bool operationHasEntry = false;  // PackageDefault: the operation is named, without privileges
  std::string path;                // Path: the parameter path, with its method segment
};

struct ExplainedRequirement {
  MethodCollectionPrivilege requirement;
  RequirementOrigin origin;
};

// A requirement the checker found short, with what the user holds on its
// object (nothing when the user has no entry for it).
struct MissingRequirement {
  MethodCollectionPrivilege missing;  // only the missing privileges
  RequirementOrigin origin;
  bool userHasEntry = false;
  std::vector<std::string> held;
};

// What one parameter path reached in the input.
struct PathWalk {
  std::string path;
  PrivilegeList privileges;
  bool walked = false;               // false: an earlier path refused the arguments first
  std::size_t reached = 0;           // values the walk delivered (of any kind)
  std::size_t objects = 0;           // strings among them, each a requirement
  bool refused = false;              // a value it reached cannot name an object
  std::vector<std::string> reasons;  // the walk's messages, in order
};

struct Explanation {
  bool hasUser = false;
  std::string user;
  std::string input;  // the outline of the input value

  // The require-user step, when the chain has one.
  bool requireUser = false;
  bool requireUserRefused = false;
  std::string interfaceName;

  enum class Schemes { NotLooked, Declared, Anonymous, NoMetadata };
  Schemes schemes = Schemes::NotLooked;
  std::vector<std::string> schemeIds;

  enum class Requirements { NotLooked, Unreadable, Listed };
  Requirements requirementsState = Requirements::NotLooked;
  std::vector<ExplainedRequirement> requirements;
  std::vector<PathWalk> paths;

  bool checkerConsulted = false;
  bool allowed = false;
  bool missingReported = false;  // false at detail 0
  std::vector<MissingRequirement> missing;
};

// Explains `decision`, which `Decide` gave for `call`, by making the
// filter's own lookups again.
Explanation ExplainDecision(const Authorization& authorization, const Call& call,
                            const Decision& decision);

// "own list of OPERATION", "default of package P; ...", "path P".
std::string DescribeOrigin(const RequirementOrigin& origin);

// The lines that --explain prints.
std::vector<std::string> ExplanationLines(const Explanation& explanation);

// Kept for the callers that want the lines at once.
std::vector<std::string> Explain(const Authorization& authorization, const Call& call,
                                 const Decision& decision);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_EXPLANATION_H_
