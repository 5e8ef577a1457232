// SPDX-License-Identifier: Apache-2.0
// EvaluateCall decides one call as the authorization filter does, against a
// serving state, but synchronously, without logging and without
// answering or forwarding anything: for a state that is only evaluated
// beside the enforced one. RefusalReasonId names the reason of a checker's
// refusal.
#ifndef AUTHZ_SRC_FILTER_CALL_EVALUATION_H_
#define AUTHZ_SRC_FILTER_CALL_EVALUATION_H_

#include <memory>
#include <string>
#include <vector>

#include "authz/filter/serving_state.h"
#include "authz/method_collection_privilege.h"
#include "authz/observe/decision_record.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/method_identifier.h"

namespace Zeto {
namespace Authz {
namespace Detail {

struct CallVerdict {
  Observe::DecisionOutcome outcome = Observe::DecisionOutcome::Allowed;
  std::string reasonId;    // refusals only
  bool collected = false;  // the requirements were collected
  std::vector<MethodCollectionPrivilege> requirements;
  PrivilegeChecker::FailedPrivileges missing;  // when the checker named them
  // False when the checker did not call its completion before returning:
  // then there is no verdict to compare.
  bool decided = true;
};

// `operationId` is the method identifier's text; `state` must not be null,
// and `model` owns its model (the records share that ownership).
CallVerdict EvaluateCall(const Filter::ServingState& state,
                         const std::shared_ptr<const AuthzInfo>& model,
                         const Core::MethodIdentifier& method, const std::string& operationId,
                         const std::shared_ptr<const Data::DataValue>& input,
                         const std::shared_ptr<Core::AsyncActivation>& activation);

// The first message id of a checker's refusal, else
// "zeto.authz.error.no.privs" (a refusal without messages).
std::string RefusalReasonId(const std::shared_ptr<const Data::ErrorValue>& error);

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_CALL_EVALUATION_H_
