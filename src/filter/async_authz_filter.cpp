// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/async_authz_filter.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "authz/filter/gen_error.h"
#include "authz/filter/privilege_check_completion.h"
#include "authz/filter/privilege_check_job.h"
#include "authz/internal/log_line.h"
#include "authz/method_collection_privilege.h"
#include "framework/std_errors.h"
#include "messages/base_message.h"
#include "messages/message.h"

namespace Zeto {
namespace Authz {
namespace Filter {
namespace {

using Com::Brenex::Zeto::Std::Errors::OperationNotFound;
using Com::Brenex::Zeto::Std::Errors::Unauthorized;

constexpr char kMetadataRequiredId[] = "zeto.authentication.metadata.required";
constexpr char kNoUserId[] = "zeto.authz.error.no.user";

}  // namespace

AsyncAuthzFilter::AsyncAuthzFilter(Executor executor,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<AuthzInfo> authzInfo,
                                   std::shared_ptr<PrivilegeChecker> privilegeChecker,
                                   std::shared_ptr<Log::Logger> logger)
    : executor(std::move(executor)),
      nextProvider(std::move(nextProvider)),
      authzInfo(std::move(authzInfo)),
      privilegeChecker(std::move(privilegeChecker)),
      logger(std::move(logger)) {}

AsyncAuthzFilter::~AsyncAuthzFilter() = default;

// Kept text (see doc/design.md): "AsyncFullAuthzFilter".
std::string AsyncAuthzFilter::ToString() const { return "AsyncFullAuthzFilter"; }

void AsyncAuthzFilter::Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
                              const std::shared_ptr<const Data::DataValue>& input,
                              const std::shared_ptr<Core::AsyncActivation>& activation,
                              const Core::AsyncApiResultCb& resultCb) {
  const std::string methodName = method->ToString();
  LogLine(logger, 0, "Authz::Invoke method: ", methodName);

  const AuthnSchemasConfig& authnSchemas = authzInfo->authnSchemas;
  std::vector<std::string> schemes;
  if (!authnSchemas.FindSchema(methodName, schemes)) {
    if (authnSchemas.anonymousOperations.count(methodName) != 0) {
      LogLine(logger, 1, methodName, " implicitly allows anonymous access.");
      nextProvider->Invoke(method, input, activation, resultCb);
      return;
    }
    // Kept text (see doc/design.md): the leading blank.
    LogLine(logger, 1, " no authn. schema found for ", methodName);
    executor(GenError<OperationNotFound>{resultCb,
                                         {Message<AuthzTag>(kMetadataRequiredId, methodName)}});
    return;
  }

  std::vector<MethodCollectionPrivilege> privileges;
  const auto perArgument =
      authzInfo->GetMethodPrivilegeSpec(method, std::back_inserter(privileges));
  std::list<BaseMessage> messages;
  if (!AuthzInfo::ExtractFromArguments(perArgument, input, std::back_inserter(privileges),
                                       messages)) {
    executor(GenError<Unauthorized>{resultCb, std::move(messages)});
    return;
  }
  // With a true result the messages only tell of optional paths that
  // reached nothing.
  for (const BaseMessage& message : messages) {
    LogLine(logger, 1,
            "Extracting arguments fails (considered as optional field): ", message.defaultMessage);
  }

  if (privileges.empty()) {
    LogLine(logger, 1, "Authorized: no privileges required");
    nextProvider->Invoke(method, input, activation, resultCb);
    return;
  }

  std::string user = Core::ActivationHelpers::ExtractUsername(activation);
  if (user.empty()) {
    const bool anonymous = std::find(schemes.begin(), schemes.end(),
                                     authnSchemas.noAuthenticationScheme) != schemes.end();
    if (anonymous) {
      LogLine(logger, 3, methodName,
              ": authn/authz mismatch. Allows anonymous access but requires privileges!");
    }
    LogLine(logger, 3, "No user found in activation");
    executor(GenError<Unauthorized>{resultCb, {Message<AuthzTag>(kNoUserId)}});
    return;
  }

  // The job owns copies of everything it touches: it may run after Invoke
  // has returned, on a thread the executor chooses.
  PrivilegeCheckCompletion completion{method,       input,  activation, resultCb,
                                      nextProvider, logger, user,       executor};
  executor(PrivilegeCheckJob{privilegeChecker, std::move(user), activation, std::move(privileges),
                             std::move(completion)});
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
