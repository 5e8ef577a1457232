// SPDX-License-Identifier: Apache-2.0
// DecisionRecord is what a filter reports to its observer about one decision:
// the operation, the user, the outcome, the requirements it checked and, when
// the checker names them, the missing ones, and the time from Invoke to the
// decision.
//
// A record is a view: it refers to the call's own texts and requirement lists
// and is valid only while the observer is being called; an observer copies
// what it keeps. It never holds an input value other than the object
// identifiers that parameter paths extracted, and never a secret: refusal
// messages (which may quote a value) are reported by their id only.
#ifndef AUTHZ_OBSERVE_DECISION_RECORD_H_
#define AUTHZ_OBSERVE_DECISION_RECORD_H_

#include <chrono>
#include <string_view>
#include <vector>

#include "authz/authz_info.h"
#include "authz/export.h"
#include "authz/method_collection_privilege.h"

namespace Zeto {
namespace Authz {
namespace Observe {

// Which provider decided.
enum class DecisionFilter {
  Authorization,  // AsyncAuthzFilter
  RequireUser,    // RequireUserAuthz
};

enum class DecisionOutcome {
  // Forwarded:
  Allowed,             // the caller holds every requirement (require-user: a caller is present)
  NothingRequired,     // the call requires no privilege (require-user: no caller is required)
  AnonymousOperation,  // no authentication metadata, and the operation is listed as anonymous
  // Refused:
  Unauthorized,        // the checker refused: privileges are missing
  NoUser,              // privileges (require-user: a caller) required, and the call has no user
  ArgumentExtraction,  // the arguments could not be read along a parameter path
  OperationNotFound,   // the operation has no authentication metadata
};

// Where a requirement came from.
enum class RequirementSource {
  Operation,       // the operation's own privileges
  PackageDefault,  // the default privileges of the operation's package
  Path,            // a parameter path; the object is the string found there
};

// How a state that is only evaluated, not enforced, decided a call where it
// differs from the enforced decision.
struct CandidateDecision {
  DecisionOutcome outcome = DecisionOutcome::Allowed;
  std::string_view reasonId;                                   // as DecisionRecord::reasonId
  const std::vector<MethodCollectionPrivilege>* requirements;  // may be null: none
  const std::vector<MethodCollectionPrivilege>* missing;       // null unless the checker named them
  const AuthzInfo* model;                                      // the candidate's model
};

struct DecisionRecord {
  DecisionFilter filter = DecisionFilter::Authorization;
  std::string_view operation;  // the operation identifier, INTERFACE.METHOD
  std::string_view user;       // empty: the call carries no user
  DecisionOutcome outcome = DecisionOutcome::Allowed;
  // False only in dry-run mode: the outcome is a refusal, and the call was
  // forwarded all the same ("would refuse").
  bool enforced = true;
  // For a refusal, the id of the message that names the reason (for the
  // checker's refusal, the first message id of its error, else
  // "zeto.authz.error.no.privs"); empty for a forwarded call.
  std::string_view reasonId;
  // The requirements the call produced, in the order they were checked; null
  // when the decision came before any were collected.
  const std::vector<MethodCollectionPrivilege>* requirements = nullptr;
  // What the caller lacks, when the checker names it (detail level 1); null
  // otherwise.
  const std::vector<MethodCollectionPrivilege>* missing = nullptr;
  // From the start of Invoke to the decision; zero when the observer does
  // not want it (DecisionObserver::WantsElapsedTime).
  std::chrono::nanoseconds elapsed{0};
  const AuthzInfo* model = nullptr;  // the model that decided; null for the require-user filter
  // Set only when a candidate state is evaluated beside the enforced one and
  // its decision (forwarded or refused) differs from this one.
  const CandidateDecision* candidate = nullptr;
};

// "authz" or "require_user".
AUTHZ_EXPORT const char* FilterName(DecisionFilter filter);
// "allowed", "nothing_required", "anonymous_operation", "unauthorized",
// "no_user", "argument_extraction", "operation_not_found".
AUTHZ_EXPORT const char* OutcomeName(DecisionOutcome outcome);
// "operation", "package_default", "path".
AUTHZ_EXPORT const char* SourceName(RequirementSource source);

// True for the three outcomes that forward the call.
AUTHZ_EXPORT bool IsForwarding(DecisionOutcome outcome);
// "forwarded", "refused" or "would_refuse" (a refusal in dry-run mode).
AUTHZ_EXPORT const char* VerdictName(const DecisionRecord& record);

// Where `requirement` came from in `model` (null model: a requirement without
// a path counts as the operation's own).
AUTHZ_EXPORT RequirementSource SourceOf(const AuthzInfo* model,
                                        const MethodCollectionPrivilege& requirement);

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_RECORD_H_
