// SPDX-License-Identifier: Apache-2.0
// PrivilegeCheckCompletion finishes one call once the privilege checker has
// decided: an authorized call is forwarded to the next provider on the thread
// that runs the completion; a refused call is answered, through the executor,
// with exactly the checker's error. It logs the verdict at level 1.
//
// It owns copies of everything it uses, so it stays valid after the filter's
// Invoke has returned and after the filter is gone. It is meant to be called
// once per check.
#ifndef AUTHZ_FILTER_PRIVILEGE_CHECK_COMPLETION_H_
#define AUTHZ_FILTER_PRIVILEGE_CHECK_COMPLETION_H_

#include <memory>
#include <string>

#include "authz/export.h"
#include "authz/filter/executor.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"

namespace Zeto {
namespace Authz {
namespace Filter {

struct PrivilegeCheckCompletion {
  std::shared_ptr<const Core::MethodIdentifier> method;
  std::shared_ptr<const Data::DataValue> input;
  std::shared_ptr<Core::AsyncActivation> activation;
  Core::AsyncApiResultCb resultCb;
  std::shared_ptr<Core::AsyncApiProvider> nextProvider;
  std::shared_ptr<Log::Logger> logger;  // may be null: nothing is logged
  std::string user;                     // the user that was checked
  Executor executor;

  // A null `error` means that the user holds every required privilege;
  // `failed` (null for a checker that gives no detail) serves only the log
  // line of a refusal.
  AUTHZ_EXPORT void operator()(const std::shared_ptr<const Data::ErrorValue>& error,
                               const PrivilegeChecker::FailedPrivileges& failed) const;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_PRIVILEGE_CHECK_COMPLETION_H_
