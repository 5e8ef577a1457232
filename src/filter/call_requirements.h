// SPDX-License-Identifier: Apache-2.0
// CollectRequirements gives the requirements of one call, as
// AuthzInfo::GetMethodPrivilegeSpec followed by AuthzInfo::ExtractFromArguments
// give them, from a serving state: the same records in the same order, with
// the same result and messages. It copies no scheme list and builds the
// operation identifier nowhere, and every privilege list in the records
// shares ownership with the caller's pointer to the model instead of the
// model's own lists, so that a call counts references on a control block of
// its own thread only.
#ifndef AUTHZ_SRC_FILTER_CALL_REQUIREMENTS_H_
#define AUTHZ_SRC_FILTER_CALL_REQUIREMENTS_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/serving_state.h"
#include "authz/method_collection_privilege.h"
#include "framework/data_value.h"
#include "framework/method_identifier.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Detail {

// `operationId` is the call's operation identifier (the method identifier's
// text); `model` is the state's model, and the records' privilege lists
// share ownership with it. False when the extraction fails: the records are
// then to be discarded and `messages` say why.
bool CollectRequirements(const Filter::ServingState& state,
                         const std::shared_ptr<const AuthzInfo>& model,
                         const Core::MethodIdentifier& method, const std::string& operationId,
                         const std::shared_ptr<const Data::DataValue>& input,
                         std::vector<MethodCollectionPrivilege>& records,
                         std::list<BaseMessage>& messages);

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_CALL_REQUIREMENTS_H_
