// SPDX-License-Identifier: Apache-2.0
// RequireUserAuthz is a provider that refuses unauthenticated calls to the
// interfaces that its configuration says need a caller, and forwards every
// other call unchanged to the next provider. It looks at no privileges and no
// metadata: only at whether the activation carries authentication data and at
// the called method's interface name.
//
// A refusal is the standard Unauthorized error without messages, delivered by
// a GenerateUnauthorized job handed to the executor; the reason is logged at
// level 3. Invoke may run on many threads at once: the filter's members and
// the configuration are only read and must not change while calls are served.
#ifndef AUTHZ_FILTER_REQUIRE_USER_AUTHZ_H_
#define AUTHZ_FILTER_REQUIRE_USER_AUTHZ_H_

#include <memory>
#include <string>

#include "authz/export.h"
#include "authz/filter/decision_reporting.h"
#include "authz/filter/executor.h"
#include "authz/filter/require_user_config.h"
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
}  // namespace Detail

namespace Filter {

class AUTHZ_EXPORT RequireUserAuthz : public Core::AsyncApiProvider,
                                      public std::enable_shared_from_this<RequireUserAuthz> {
 public:
  // Runs each job it is given once, on a thread of its choosing. Must not be
  // empty: an empty one makes a refusal throw std::bad_function_call.
  using Executor = Filter::Executor;

  // `config` and `nextProvider` must not be null; `logger` may be.
  RequireUserAuthz(Executor executor, std::shared_ptr<RequireUserConfig> config,
                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<Log::Logger> logger);
  // As above, reporting every decision to the observer of `reporting`, in
  // its enforcement mode (a candidate state does not apply to this filter).
  RequireUserAuthz(Executor executor, std::shared_ptr<RequireUserConfig> config,
                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting);

  // Zeto::Core::AsyncApiProvider
  std::string ToString() const override;
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
              const std::shared_ptr<const Data::DataValue>& input,
              const std::shared_ptr<Core::AsyncActivation>& activation,
              const Core::AsyncApiResultCb& resultCb) override;
  ~RequireUserAuthz() override;

 private:
  const Executor executor;
  const std::shared_ptr<RequireUserConfig> config;
  const std::shared_ptr<Core::AsyncApiProvider> nextProvider;
  const std::shared_ptr<Log::Logger> logger;
  const std::shared_ptr<const Detail::FilterReporter> reporter;  // null without an observer
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_REQUIRE_USER_AUTHZ_H_
