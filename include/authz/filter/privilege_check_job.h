// SPDX-License-Identifier: Apache-2.0
// PrivilegeCheckJob is the job that the authorization filter hands to its
// executor when a call needs privileges and carries a user: it asks the
// checker to validate them and lets the completion finish the call. It owns
// copies of everything it uses and may run on any thread, after the filter
// is gone.
#ifndef AUTHZ_FILTER_PRIVILEGE_CHECK_JOB_H_
#define AUTHZ_FILTER_PRIVILEGE_CHECK_JOB_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authz/filter/privilege_check_completion.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"

namespace Zeto {
namespace Authz {
namespace Filter {

struct PrivilegeCheckJob {
  std::shared_ptr<PrivilegeChecker> privilegeChecker;
  std::string user;
  std::shared_ptr<Core::AsyncActivation> activation;
  std::vector<MethodCollectionPrivilege> privileges;
  PrivilegeCheckCompletion completion;

  // Hands the checker a copy of the completion.
  void operator()() const {
    privilegeChecker->AsyncValidate(user, activation, privileges,
                                    PrivilegeChecker::Completion(completion));
  }
  // Run as the executor runs a job (through a std::function, once), the job
  // hands the checker its completion itself rather than a copy. A job whose
  // completion was handed on does nothing when it is run again.
  void operator()() {
    // Deliberate (see doc/design.md): a check job run a second time does nothing.
    if (!completion.nextProvider) return;
    privilegeChecker->AsyncValidate(user, activation, privileges,
                                    PrivilegeChecker::Completion(std::move(completion)));
  }
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_PRIVILEGE_CHECK_JOB_H_
