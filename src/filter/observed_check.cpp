// SPDX-License-Identifier: Apache-2.0
#include "filter/observed_check.h"

#include <functional>
#include <string>
#include <utility>

#include "authz/internal/log_line.h"
#include "authz/observe/decision_record.h"
#include "filter/call_evaluation.h"

namespace Zeto {
namespace Authz {
namespace Detail {
namespace {

// The check job. Run as the executor runs a job (once, through a
// std::function), it hands the checker its completion itself rather than a
// copy; a job whose completion was handed on does nothing when run again.
struct ObservedCheckJob {
  std::shared_ptr<PrivilegeChecker> checker;
  ObservedCompletion observed;

  void operator()() {
    if (!observed.completion.nextProvider) return;
    Run(PrivilegeChecker::Completion(std::move(observed)));
  }
  void operator()() const { Run(PrivilegeChecker::Completion(observed)); }

  void Run(const PrivilegeChecker::Completion& completion) const {
    const ObservedCompletion& held = *completion.target<ObservedCompletion>();
    checker->AsyncValidate(held.completion.user, held.completion.activation, held.privileges,
                           completion);
  }
};

}  // namespace

void ObservedCompletion::operator()(const std::shared_ptr<const Data::ErrorValue>& error,
                                    const PrivilegeChecker::FailedPrivileges& failed) const {
  const std::string reasonId = error ? RefusalReasonId(error) : std::string();
  Observe::DecisionRecord record;
  record.user = completion.user;
  record.outcome =
      error ? Observe::DecisionOutcome::Unauthorized : Observe::DecisionOutcome::Allowed;
  record.reasonId = reasonId;
  record.requirements = &privileges;
  record.missing = error ? failed.get() : nullptr;
  record.model = model;
  // Every requirement names the operation.
  const std::string& operation = privileges.front().method;
  if (reporter->Report(record, operation, start, *completion.method, completion.input,
                       completion.activation)) {
    LogLine(completion.logger, 1, FilterReporter::kForwardingRefusedLine, operation);
    completion.nextProvider->Invoke(completion.method, completion.input, completion.activation,
                                    completion.resultCb);
    return;
  }
  completion(error, failed);
}

void HandObservedCheck(const Filter::Executor& executor, std::shared_ptr<PrivilegeChecker> checker,
                       Filter::PrivilegeCheckCompletion&& completion,
                       const FilterReporter& reporter,
                       std::vector<MethodCollectionPrivilege>&& privileges, const AuthzInfo* model,
                       FilterReporter::Clock::time_point start) {
  executor(ObservedCheckJob{
      std::move(checker),
      ObservedCompletion{std::move(completion), &reporter, std::move(privileges), model, start}});
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
