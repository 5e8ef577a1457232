// SPDX-License-Identifier: Apache-2.0
// The privilege check of a call whose filter has an observer. The checker is
// handed an ObservedCompletion: what PrivilegeCheckCompletion holds, and what
// the decision's record needs (the requirements checked among them). When
// the checker answers, it reports the decision on that thread, then finishes
// the call as PrivilegeCheckCompletion does, or, for a refusal in a dry run,
// forwards it. The checker validates the requirements that the completion
// it was handed holds, so a checker that keeps a copy of the completion to
// answer later reports what it was asked.
#ifndef AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_
#define AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_

#include <memory>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/executor.h"
#include "authz/filter/privilege_check_completion.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "filter/filter_reporter.h"
#include "framework/compound_values.h"

namespace Zeto {
namespace Authz {
namespace Detail {

struct ObservedCompletion {
  Filter::PrivilegeCheckCompletion completion;  // its user and activation are the call's
  // Kept alive by the completion's next provider, which shares ownership of
  // the filter's parts, which hold the reporter: no count of its own.
  const FilterReporter* reporter;
  std::vector<MethodCollectionPrivilege> privileges;  // never empty: a check has requirements
  const AuthzInfo* model;  // kept alive by the checker, which shares the state's ownership
  FilterReporter::Clock::time_point start;

  void operator()(const std::shared_ptr<const Data::ErrorValue>& error,
                  const PrivilegeChecker::FailedPrivileges& failed) const;
};

// Hands the observed check of a call to `executor`, with the completion
// made of these parts. Out of line, so that the filter's call path without
// an observer stays as it is.
void HandObservedCheck(const Filter::Executor& executor, std::shared_ptr<PrivilegeChecker> checker,
                       Filter::PrivilegeCheckCompletion&& completion,
                       const FilterReporter& reporter,
                       std::vector<MethodCollectionPrivilege>&& privileges, const AuthzInfo* model,
                       FilterReporter::Clock::time_point start);

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_
