// SPDX-License-Identifier: Apache-2.0
// ObservedCheck is the privilege check of a call whose filter has an
// observer: what PrivilegeCheckJob holds, and what the decision's record
// needs. When the checker answers, it reports the decision on that thread,
// then finishes the call as PrivilegeCheckCompletion does, or, for a refusal
// in a dry run, forwards it. It shares ownership of itself with the checker's
// completion, so a checker that answered late would still find it.
#ifndef AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_
#define AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/executor.h"
#include "authz/filter/privilege_check_completion.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "filter/filter_reporter.h"
#include "framework/activation.h"
#include "framework/compound_values.h"

namespace Zeto {
namespace Authz {
namespace Detail {

struct ObservedCheck {
  std::shared_ptr<PrivilegeChecker> checker;
  std::string user;
  std::shared_ptr<Core::AsyncActivation> activation;
  std::vector<MethodCollectionPrivilege> privileges;
  Filter::PrivilegeCheckCompletion completion;
  std::shared_ptr<const FilterReporter> reporter;
  std::string operation;
  const AuthzInfo* model;  // kept alive by `checker`, which shares the state's ownership
  FilterReporter::Clock::time_point start;

  void Decided(const std::shared_ptr<const Data::ErrorValue>& error,
               const PrivilegeChecker::FailedPrivileges& failed) const;
};

// Hands the observed check of a call to `executor`. Out of line, so that the
// filter's call path without an observer stays as it is.
void HandObservedCheck(const Filter::Executor& executor, ObservedCheck&& check);

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_OBSERVED_CHECK_H_
