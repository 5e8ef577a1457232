// SPDX-License-Identifier: Apache-2.0
#include "filter/observed_check.h"

#include <utility>

#include "authz/internal/log_line.h"
#include "authz/observe/decision_record.h"
#include "filter/call_evaluation.h"

namespace Zeto {
namespace Authz {
namespace Detail {

void ObservedCheck::Decided(const std::shared_ptr<const Data::ErrorValue>& error,
                            const PrivilegeChecker::FailedPrivileges& failed) const {
  const std::string reasonId = error ? RefusalReasonId(error) : std::string();
  Observe::DecisionRecord record;
  record.operation = operation;
  record.user = user;
  record.outcome =
      error ? Observe::DecisionOutcome::Unauthorized : Observe::DecisionOutcome::Allowed;
  record.reasonId = reasonId;
  record.requirements = &privileges;
  record.missing = error ? failed.get() : nullptr;
  record.model = model;
  if (reporter->Report(record, start, *completion.method, completion.input, activation)) {
    LogLine(completion.logger, 1, "Dry run: forwarding the refused call of ", operation);
    completion.nextProvider->Invoke(completion.method, completion.input, completion.activation,
                                    completion.resultCb);
    return;
  }
  completion(error, failed);
}

void HandObservedCheck(const Filter::Executor& executor, ObservedCheck&& check) {
  executor([check = std::make_shared<const ObservedCheck>(std::move(check))]() {
    check->checker->AsyncValidate(check->user, check->activation, check->privileges,
                                  [check](const std::shared_ptr<const Data::ErrorValue>& error,
                                          const PrivilegeChecker::FailedPrivileges& failed) {
                                    check->Decided(error, failed);
                                  });
  });
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
