// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/require_user_authz.h"

#include <ostream>
#include <utility>

#include "authz/filter/generate_unauthorized.h"
#include "authz/internal/log_line.h"
#include "authz/observe/decision_record.h"
#include "filter/filter_reporter.h"
#include "filter/refusal_ids.h"

namespace Zeto {
namespace Authz {
namespace Filter {

RequireUserAuthz::RequireUserAuthz(Executor executor, std::shared_ptr<RequireUserConfig> config,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<Log::Logger> logger)
    : RequireUserAuthz(std::move(executor), std::move(config), std::move(nextProvider),
                       std::move(logger), DecisionReporting()) {}

RequireUserAuthz::RequireUserAuthz(Executor executor, std::shared_ptr<RequireUserConfig> config,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting)
    : executor(std::move(executor)),
      config(std::move(config)),
      nextProvider(std::move(nextProvider)),
      logger(std::move(logger)),
      reporter(Detail::FilterReporter::Make(std::move(reporting),
                                            Observe::DecisionFilter::RequireUser, this->logger,
                                            "AsyncAuthzFilter")) {}

RequireUserAuthz::~RequireUserAuthz() = default;

// The name under which the framework lists this provider; both filters of
// the library report the same one.
// Kept text (see doc/design.md): "AsyncAuthzFilter" names this filter too.
std::string RequireUserAuthz::ToString() const { return "AsyncAuthzFilter"; }

void RequireUserAuthz::Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
                              const std::shared_ptr<const Data::DataValue>& input,
                              const std::shared_ptr<Core::AsyncActivation>& activation,
                              const Core::AsyncApiResultCb& resultCb) {
  const Detail::FilterReporter* const reporting = reporter.get();
  const auto start = reporting ? reporting->Start() : Detail::FilterReporter::Clock::time_point();
  // The operation id is made only when the line is written.
  LogLineWith(logger, 0,
              [&](std::ostream& line) { line << "Authz::Invoke method: " << method->ToString(); });

  // A missing activation is a caller about whom nothing is known: not
  // authenticated.
  // Deliberate (see doc/design.md): a null activation is unauthenticated.
  const bool isAuth = activation != nullptr && activation->authnData != nullptr;
  const std::string& key = method->GetInterfaceName();
  bool reqAuth = config->requiredByDefault;
  if (config->required.count(key) != 0) {
    reqAuth = true;
  } else if (config->exempt.count(key) != 0) {
    reqAuth = false;
  }

  const bool refused = !isAuth && reqAuth;
  if (refused) {
    // Kept text (see doc/design.md): "isAuth: 0reqAuth: 1", no blank.
    LogLine(logger, 3, "No user for when one is required isAuth: ", isAuth, "reqAuth: ", reqAuth);
  } else {
    // Kept text (see doc/design.md): "isAuth: 0reqAuth: 1", no blank.
    LogLine(logger, 1, "Authz userReq matches. isAuth: ", isAuth, "reqAuth: ", reqAuth);
  }
  if (reporting) {
    const std::string operation = method->ToString();
    const std::string user = Core::ActivationHelpers::ExtractUsername(activation);
    Observe::DecisionRecord record;
    record.user = user;
    record.outcome = refused   ? Observe::DecisionOutcome::NoUser
                     : reqAuth ? Observe::DecisionOutcome::Allowed
                               : Observe::DecisionOutcome::NothingRequired;
    record.reasonId = refused ? Detail::kNoUserId : "";
    if (reporting->Report(record, operation, start, *method, input, activation)) {
      LogLine(logger, 1, Detail::FilterReporter::kForwardingRefusedLine, operation);
      nextProvider->Invoke(method, input, activation, resultCb);
      return;
    }
  }
  if (refused) {
    executor(GenerateUnauthorized{resultCb});
    return;
  }
  nextProvider->Invoke(method, input, activation, resultCb);
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
