// SPDX-License-Identifier: Apache-2.0
// AsyncAuthzFilter is the provider that authorizes every call before it
// reaches the service. From the authorization model it decides whether the
// operation declares authentication at all, which privileges the call needs
// on which objects and whether the caller holds them; it then forwards the
// call unchanged to the next provider, or answers it with a standard
// Unauthorized or OperationNotFound error.
//
// Invoke never waits and may run on many threads at once: it forwards
// synchronously, or hands an error reply or a privilege-check job to the
// executor. Those jobs own copies of everything they use, so they may run
// after Invoke has returned and after the filter is gone.
//
// The filter decides against a serving state (a model and a checker). Built
// from a fixed model and checker it serves them for its whole life; built
// from a PublishedServingState it serves whatever state was published last,
// each call decided entirely against the state it started with. The model
// and checker of a state must not change while calls are served.
//
// An allowed call counts the references it takes (checker, next provider,
// logger, executor, privilege lists) on control blocks owned by its own
// thread, so calls on different threads do not write the same cache lines.
#ifndef AUTHZ_FILTER_ASYNC_AUTHZ_FILTER_H_
#define AUTHZ_FILTER_ASYNC_AUTHZ_FILTER_H_

#include <memory>
#include <string>

#include "authz/authz_info.h"
#include "authz/export.h"
#include "authz/filter/decision_reporting.h"
#include "authz/filter/executor.h"
#include "authz/filter/published_serving_state.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/data_value.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"

namespace Zeto {
namespace Authz {
namespace Detail {
class FilterReporter;
class ThreadOwners;
}  // namespace Detail

namespace Filter {

class AUTHZ_EXPORT AsyncAuthzFilter : public Core::AsyncApiProvider,
                                      public std::enable_shared_from_this<AsyncAuthzFilter> {
 public:
  // `executor` must run each job handed to it exactly once; `nextProvider`,
  // `authzInfo` and `privilegeChecker` must not be null; `logger` may be null,
  // and then nothing is logged.
  AsyncAuthzFilter(Executor executor, std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<AuthzInfo> authzInfo,
                   std::shared_ptr<PrivilegeChecker> privilegeChecker,
                   std::shared_ptr<Log::Logger> logger);
  // A filter that decides every call against the state last published in
  // `servingState` (not null), which the service keeps to publish new ones.
  AsyncAuthzFilter(Executor executor, std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<PublishedServingState> servingState,
                   std::shared_ptr<Log::Logger> logger);
  // Either of the above, reporting every decision as `reporting` says (see
  // decision_reporting.h: an observer, a candidate state, dry run).
  AsyncAuthzFilter(Executor executor, std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<AuthzInfo> authzInfo,
                   std::shared_ptr<PrivilegeChecker> privilegeChecker,
                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting);
  AsyncAuthzFilter(Executor executor, std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<PublishedServingState> servingState,
                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting);

  // Zeto::Core::AsyncApiProvider
  std::string ToString() const override;
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
              const std::shared_ptr<const Data::DataValue>& input,
              const std::shared_ptr<Core::AsyncActivation>& activation,
              const Core::AsyncApiResultCb& resultCb) override;
  ~AsyncAuthzFilter() override;

 private:
  // Invoke, with (kReported) or without every reporting step.
  template <bool kReported>
  void decide(const std::shared_ptr<const Core::MethodIdentifier>& method,
              const std::shared_ptr<const Data::DataValue>& input,
              const std::shared_ptr<Core::AsyncActivation>& activation,
              const Core::AsyncApiResultCb& resultCb, const Detail::FilterReporter* reporting);

  const Executor executor;
  const std::shared_ptr<Core::AsyncApiProvider> nextProvider;
  const std::shared_ptr<PublishedServingState> servingState;
  const std::shared_ptr<Log::Logger> logger;
  // Null without an observer.
  const std::shared_ptr<const Detail::FilterReporter> reporter;
  // Each thread's owner of the executor, next provider and logger that the
  // check job and its completion hold.
  const std::unique_ptr<Detail::ThreadOwners> callParts;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_ASYNC_AUTHZ_FILTER_H_
