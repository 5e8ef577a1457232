// SPDX-License-Identifier: Apache-2.0
// Authorization is what the tool decides calls with: the model and the
// checker built from the documents by the library's own loaders, and the
// library's AsyncAuthzFilter, which every call goes through in front of a
// next provider that only records that the call reached it. A call may ask
// for the library's RequireUserAuthz in front of the authorization filter,
// so that its decision is the whole chain's.
#ifndef TOOLS_AUTHORIZATION_H_
#define TOOLS_AUTHORIZATION_H_

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/decision_reporting.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_map.h"
#include "framework/data_value.h"
#include "framework/logger.h"

namespace Zeto {
namespace Authz {
namespace Tool {

struct AuthorizationSettings {
  std::vector<std::string> metadataFiles;   // loaded into one model, in this order
  std::vector<std::string> privilegeFiles;  // loaded into one map, in this order
  std::string noAuthenticationScheme;
  std::set<std::string> anonymousOperations;
  int detail = 1;                       // the checker's detail level, 0 or 1
  std::shared_ptr<Log::Logger> logger;  // may be null
};

struct Authorization {
  std::shared_ptr<AuthzInfo> model;
  std::shared_ptr<PrivilegeChecker> checker;
  std::shared_ptr<const PrivilegeMap> privileges;  // what the checker was made from
  std::shared_ptr<Log::Logger> logger;
  int detail = 1;
};

// Loads every document; a ToolError names the first file that cannot be
// read or does not load, with the loader's messages.
Authorization BuildAuthorization(const AuthorizationSettings& settings);

// Splits INTERFACE.METHOD at its last "."; false when either part is empty.
bool SplitOperation(const std::string& operation, std::string& interfaceName,
                    std::string& methodName);

struct Call {
  std::string interfaceName;
  std::string methodName;
  bool hasUser = false;  // false: the activation carries no authentication data
  std::string user;
  std::shared_ptr<const Data::DataValue> input;
  // True: the require-user filter, configured so that the call's interface
  // requires a caller, stands in front of the authorization filter.
  bool requireUser = false;
};

struct Decision {
  bool allowed = false;
  std::string error;  // after a refusal: "Unauthorized", "OperationNotFound" or the error's name
  std::vector<std::pair<std::string, std::string>> messages;  // the error's (id, default text)

  // False when the require-user filter refused the call before the
  // authorization filter saw it.
  bool authorizationReached = true;

  // The checker's part, when the filter consulted it: the requirements it
  // was given and, at detail 1 after a refusal, what was missing.
  bool checkerConsulted = false;
  std::vector<MethodCollectionPrivilege> checked;
  PrivilegeChecker::FailedPrivileges missing;

  // The decision record of the filter that decided (the require-user
  // filter's when it refused, else the authorization filter's), as one JSON
  // object; the library's own record, as its decision log writes it.
  std::string record;
};

// Runs `call` through the filter and returns its decision; the filters
// report to the observer of `reporting` too, with its candidate state and
// enforcement. A filter that neither forwards nor answers is a ToolError.
Decision Decide(const Authorization& authorization, const Call& call,
                const Filter::DecisionReporting& reporting = Filter::DecisionReporting());

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_AUTHORIZATION_H_
