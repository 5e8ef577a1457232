// SPDX-License-Identifier: Apache-2.0
#include "filter/call_evaluation.h"

#include <atomic>
#include <iterator>
#include <list>
#include <utility>

#include "authz/internal/extract_args_message.h"
#include "filter/call_requirements.h"
#include "filter/refusal_ids.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Detail {
namespace {

using Observe::DecisionOutcome;

// Decides a call synchronously and returns the verdict as data, without forwarding the call or
// sending an error. The steps run from cheap to costly, and the first one that settles the call
// returns: operation lookup, collection of requirements, user, then the privilege checker. The
// checker's answer comes through a callback and counts only if it is complete by the time
// AsyncValidate returns.
constexpr char kNoPrivsId[] = "zeto.authz.error.no.privs";

}  // namespace

CallVerdict EvaluateCall(const Filter::ServingState& state,
                         const std::shared_ptr<const AuthzInfo>& model,
                         const Core::MethodIdentifier& method, const std::string& operationId,
                         const std::shared_ptr<const Data::DataValue>& input,
                         const std::shared_ptr<Core::AsyncActivation>& activation) {
  CallVerdict verdict;
  if (state.FindSchemes(operationId) == nullptr) {
    // The model is dereferenced unchecked, so it must not be null, and it should be the one that
    // belongs to the state, since both lookups together classify the operation.
    if (model->authnSchemas.anonymousOperations.count(operationId) != 0) {
      verdict.outcome = DecisionOutcome::AnonymousOperation;
    } else {
      verdict.outcome = DecisionOutcome::OperationNotFound;
      verdict.reasonId = kMetadataRequiredId;
    }
    return verdict;
  }

  std::list<BaseMessage> messages;
  if (!CollectRequirements(state, model, method, operationId, input, verdict.requirements,
                           messages)) {
    // Drops whatever was gathered before the failure, so that a partial list is not taken for the
    // call's full requirements.
    verdict.requirements.clear();
    verdict.outcome = DecisionOutcome::ArgumentExtraction;
    verdict.reasonId = messages.empty() ? ExtractArgsMessageId() : messages.front().id;
    return verdict;
  }
  verdict.collected = true;
  if (verdict.requirements.empty()) {
    verdict.outcome = DecisionOutcome::NothingRequired;
    return verdict;
  }
  const std::string user = Core::ActivationHelpers::ExtractUsername(activation);
  // Tested only after the requirements, so a call that needs no privileges passes without a user.
  if (user.empty()) {
    verdict.outcome = DecisionOutcome::NoUser;
    verdict.reasonId = kNoUserId;
    return verdict;
  }

  // The answer is shared with the completion: a checker that answers late
  // (against its contract), even from another thread, writes into it
  // harmlessly, and is not compared.
  struct Answer {
    std::atomic<bool> claimed{false};
    std::atomic<bool> given{false};
    std::shared_ptr<const Data::ErrorValue> error;
    PrivilegeChecker::FailedPrivileges failed;
  };
  const auto answer = std::make_shared<Answer>();
  state.GetPrivilegeChecker()->AsyncValidate(
      user, activation, verdict.requirements,
      [answer](const std::shared_ptr<const Data::ErrorValue>& error,
               const PrivilegeChecker::FailedPrivileges& failed) {
        if (answer->claimed.exchange(true)) return;  // only the first answer counts
        answer->error = error;
        answer->failed = failed;
        // Stored last with release order: whoever reads true with acquire order also sees the
        // error and the failed privileges written above.
        answer->given.store(true, std::memory_order_release);
      });
  // Claimed now, so that a late answer is dropped.
  verdict.decided = answer->claimed.exchange(true) && answer->given.load(std::memory_order_acquire);
  if (!verdict.decided) return verdict;
  if (!answer->error) {
    verdict.outcome = DecisionOutcome::Allowed;
  } else {
    verdict.outcome = DecisionOutcome::Unauthorized;
    verdict.reasonId = RefusalReasonId(answer->error);
    verdict.missing = std::move(answer->failed);
  }
  return verdict;
}

// Takes the id of the first message only. A null error, an empty list or a field of another type
// ends in a null pointer or a failed test and so yields kNoPrivsId.
std::string RefusalReasonId(const std::shared_ptr<const Data::ErrorValue>& error) {
  const auto list = std::dynamic_pointer_cast<const Data::ListValue>(
      error ? error->GetField("messages") : nullptr);
  if (list && !list->GetElements().empty()) {
    const auto message = std::dynamic_pointer_cast<const Data::StructValue>(list->GetElements()[0]);
    const auto id =
        message ? std::dynamic_pointer_cast<const Data::StringValue>(message->GetField("id"))
                : nullptr;
    if (id) return id->GetValue();
  }
  return kNoPrivsId;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
