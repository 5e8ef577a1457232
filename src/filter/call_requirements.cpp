// SPDX-License-Identifier: Apache-2.0
#include "filter/call_requirements.h"

#include <iterator>
#include <utility>

#include "authz/authz_info.h"
#include "authz/method_params_privilege.h"
#include "authz/package.h"
#include "authz/privilege_list.h"

namespace Zeto {
namespace Authz {
namespace Detail {
namespace {

using Records = std::vector<MethodCollectionPrivilege>;
using Output = std::back_insert_iterator<Records>;

// `list`, owned through `owner`; null stays null.
PrivilegeList Share(const std::shared_ptr<const AuthzInfo>& owner, const PrivilegeList& list) {
  // The aliasing constructor points at the model's list but counts on `owner`'s control block, so
  // a record keeps the whole model alive. Without the test, a null list would give a pointer that
  // tests false yet still holds a count on the model.
  return list ? PrivilegeList(owner, list.get()) : PrivilegeList();
}

// One parameter requirement walked as AuthzInfo::ExtractFromArguments walks
// each of its list.
bool CollectParameter(const MethodParamsPrivilege& param,
                      const std::shared_ptr<const Data::DataValue>& input, Output& out,
                      std::list<BaseMessage>& messages) {
  struct Walk {
    const MethodParamsPrivilege& param;
    Output& out;
    std::list<BaseMessage>& messages;
    bool failed;
  } walk{param, out, messages, false};
  const auto collect = [&walk](const std::shared_ptr<const Data::DataValue>& value) {
    AuthzInfo::AuthzValueVisitor<Output> visitor(walk.param, walk.out, walk.messages);
    value->AcceptVisitor(visitor);
    // A failure sticks: a later value that is collected does not clear it, so one bad value fails
    // the whole parameter.
    if (!visitor.IsCollected()) walk.failed = true;
  };
  if (!AuthzInfo::RemoveMethodNameAndVisitValueByPath(param.path, input, collect, messages)) {
    return false;
  }
  return !walk.failed;
}

}  // namespace

bool CollectRequirements(const Filter::ServingState& state,
                         const std::shared_ptr<const AuthzInfo>& model,
                         const Core::MethodIdentifier& method, const std::string& operationId,
                         const std::shared_ptr<const Data::DataValue>& input, Records& records,
                         std::list<BaseMessage>& messages) {
  const Package* const package =
      state.FindPackage(AuthzInfo::ExtractPackageName(method.GetInterfaceName()));
  // A package unknown to the state requires nothing: success, with `records` left untouched.
  if (package == nullptr) return true;

  const auto found = package->methods.find(operationId);
  const Method* const operation = found == package->methods.end() ? nullptr : &found->second;
  // The operation's own non-empty list, else the package's default list
  // (present but empty still counts).
  const bool ownPrivileges =
      operation != nullptr && operation->privileges && !operation->privileges->empty();
  // An operation whose own list is empty falls back to the default. If that default is present but
  // empty too, one record with an empty list is still added; only a null default adds none.
  const PrivilegeList& general = ownPrivileges ? operation->privileges : package->defaultPrivileges;
  // One slot for the general record and one for each parameter: 3 parameters reserve 4. This is no
  // limit, since the back inserter refers to the vector itself and stays valid when it grows.
  records.reserve(1 + (operation != nullptr ? operation->paramPrivileges.size() : 0));
  if (general) {
    records.emplace_back(operationId, operationId, std::string(), Share(model, general));
  }
  if (operation == nullptr) return true;

  Output out = std::back_inserter(records);
  for (const auto& entry : operation->paramPrivileges) {
    const MethodParamsPrivilege param(entry.first, operationId, Share(model, entry.second));
    // The first failing parameter ends the extraction; the records appended before it stay in
    // `records`, which is why the caller must discard them.
    if (!CollectParameter(param, input, out, messages)) return false;
  }
  return true;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
