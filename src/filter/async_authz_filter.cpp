// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/async_authz_filter.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "authz/filter/gen_error.h"
#include "authz/filter/privilege_check_completion.h"
#include "authz/filter/privilege_check_job.h"
#include "authz/internal/extract_args_message.h"
#include "authz/internal/log_line.h"
#include "authz/method_collection_privilege.h"
#include "authz/observe/decision_record.h"
#include "filter/call_requirements.h"
#include "filter/filter_reporter.h"
#include "filter/observed_check.h"
#include "filter/refusal_ids.h"
#include "filter/thread_owners.h"
#include "framework/std_errors.h"
#include "messages/base_message.h"
#include "messages/message.h"

namespace Zeto {
namespace Authz {
namespace Filter {
namespace {

using Com::Brenex::Zeto::Std::Errors::OperationNotFound;
using Com::Brenex::Zeto::Std::Errors::Unauthorized;

using Detail::kMetadataRequiredId;
using Detail::kNoUserId;

// What the check job and its completion hold of the filter.
struct CallParts {
  Executor executor;
  std::shared_ptr<Core::AsyncApiProvider> nextProvider;
  std::shared_ptr<Log::Logger> logger;
  std::shared_ptr<const Detail::FilterReporter> reporter;  // null without an observer
};

using Observe::DecisionOutcome;

// The completion's executor: hands jobs to the filter's executor, which it
// holds through the owner of the thread that made the completion.
struct PartsExecutor {
  std::shared_ptr<const CallParts> parts;
  void operator()(std::function<void()> job) const { parts->executor(std::move(job)); }
};

// What Invoke knows of a call that it decides itself.
struct CallHere {
  Detail::FilterReporter::Clock::time_point start;
  const ServingState& state;
  const std::string& methodName;
  const std::shared_ptr<const Core::MethodIdentifier>& method;
  const std::shared_ptr<const Data::DataValue>& input;
  const std::shared_ptr<Core::AsyncActivation>& activation;
  const Core::AsyncApiResultCb& resultCb;
  const std::shared_ptr<Core::AsyncApiProvider>& nextProvider;
  const std::shared_ptr<Log::Logger>& logger;
};

// Reports a decision that Invoke takes itself. True when the call is
// refused and has been forwarded all the same (dry run).
__attribute__((noinline, cold)) bool ReportHere(
    const Detail::FilterReporter& reporting, const CallHere& call, DecisionOutcome outcome,
    const char* reasonId, const std::vector<MethodCollectionPrivilege>* requirements) {
  const std::string user = Core::ActivationHelpers::ExtractUsername(call.activation);
  Observe::DecisionRecord record;
  record.user = user;
  record.outcome = outcome;
  record.reasonId = reasonId;
  record.requirements = requirements;
  record.model = call.state.GetAuthzInfo().get();
  if (!reporting.Report(record, call.methodName, call.start, *call.method, call.input,
                        call.activation)) {
    return false;
  }
  LogLine(call.logger, 1, Detail::FilterReporter::kForwardingRefusedLine, call.methodName);
  call.nextProvider->Invoke(call.method, call.input, call.activation, call.resultCb);
  return true;
}

std::shared_ptr<PublishedServingState> FixedState(std::shared_ptr<AuthzInfo> authzInfo,
                                                  std::shared_ptr<PrivilegeChecker> checker) {
  return std::make_shared<PublishedServingState>(
      ServingState::Make(std::move(authzInfo), std::move(checker)));
}

}  // namespace

AsyncAuthzFilter::AsyncAuthzFilter(Executor executor,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<AuthzInfo> authzInfo,
                                   std::shared_ptr<PrivilegeChecker> privilegeChecker,
                                   std::shared_ptr<Log::Logger> logger)
    : AsyncAuthzFilter(std::move(executor), std::move(nextProvider), std::move(authzInfo),
                       std::move(privilegeChecker), std::move(logger), DecisionReporting()) {}

AsyncAuthzFilter::AsyncAuthzFilter(Executor executor,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<PublishedServingState> servingState,
                                   std::shared_ptr<Log::Logger> logger)
    : AsyncAuthzFilter(std::move(executor), std::move(nextProvider), std::move(servingState),
                       std::move(logger), DecisionReporting()) {}

AsyncAuthzFilter::AsyncAuthzFilter(Executor executor,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<AuthzInfo> authzInfo,
                                   std::shared_ptr<PrivilegeChecker> privilegeChecker,
                                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting)
    : AsyncAuthzFilter(std::move(executor), std::move(nextProvider),
                       FixedState(std::move(authzInfo), std::move(privilegeChecker)),
                       std::move(logger), std::move(reporting)) {}

AsyncAuthzFilter::AsyncAuthzFilter(Executor executor,
                                   std::shared_ptr<Core::AsyncApiProvider> nextProvider,
                                   std::shared_ptr<PublishedServingState> servingState,
                                   std::shared_ptr<Log::Logger> logger, DecisionReporting reporting)
    : executor(std::move(executor)),
      nextProvider(std::move(nextProvider)),
      servingState(std::move(servingState)),
      logger(std::move(logger)),
      reporter(Detail::FilterReporter::Make(std::move(reporting),
                                            Observe::DecisionFilter::Authorization, this->logger,
                                            "AsyncFullAuthzFilter")),
      callParts(std::make_unique<Detail::ThreadOwners>(
          std::make_shared<const CallParts>(
              CallParts{this->executor, this->nextProvider, this->logger, reporter}),
          Detail::ThreadOwners::Kind::kFixed)) {}

AsyncAuthzFilter::~AsyncAuthzFilter() = default;

// Kept text (see doc/design.md): "AsyncFullAuthzFilter".
std::string AsyncAuthzFilter::ToString() const { return "AsyncFullAuthzFilter"; }

void AsyncAuthzFilter::Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
                              const std::shared_ptr<const Data::DataValue>& input,
                              const std::shared_ptr<Core::AsyncActivation>& activation,
                              const Core::AsyncApiResultCb& resultCb) {
  // Decisions are reported only when there is an observer. Without one, the
  // call runs the instantiation that has no reporting step at all.
  if (const Detail::FilterReporter* const reporting = reporter.get()) {
    decide<true>(method, input, activation, resultCb, reporting);
  } else {
    decide<false>(method, input, activation, resultCb, nullptr);
  }
}

template <bool kReported>
void AsyncAuthzFilter::decide(const std::shared_ptr<const Core::MethodIdentifier>& method,
                              const std::shared_ptr<const Data::DataValue>& input,
                              const std::shared_ptr<Core::AsyncActivation>& activation,
                              const Core::AsyncApiResultCb& resultCb,
                              [[maybe_unused]] const Detail::FilterReporter* reporting) {
  // The one operation identifier of the call.
  const std::string methodName = method->ToString();
  LogLine(logger, 0, "Authz::Invoke method: ", methodName);
  Detail::FilterReporter::Clock::time_point start;
  if constexpr (kReported) start = reporting->Start();

  // The call is decided against this state only, and keeps it alive.
  std::shared_ptr<const AuthzInfo> model;
  const std::shared_ptr<const ServingState> state = servingState->currentForThisThread(model);
  // What a decision taken here reports from.
  [[maybe_unused]] const auto here = [&]() {
    return CallHere{start,      *state,   methodName,   method, input,
                    activation, resultCb, nextProvider, logger};
  };
  const AuthnSchemasConfig& authnSchemas = state->GetAuthzInfo()->authnSchemas;
  const std::vector<std::string>* const schemes = state->FindSchemes(methodName);
  if (schemes == nullptr) {
    if (authnSchemas.anonymousOperations.count(methodName) != 0) {
      LogLine(logger, 1, methodName, " implicitly allows anonymous access.");
      if constexpr (kReported) {
        ReportHere(*reporting, here(), DecisionOutcome::AnonymousOperation, "", nullptr);
      }
      nextProvider->Invoke(method, input, activation, resultCb);
      return;
    }
    // Kept text (see doc/design.md): the leading blank.
    LogLine(logger, 1, " no authn. schema found for ", methodName);
    if constexpr (kReported) {
      if (ReportHere(*reporting, here(), DecisionOutcome::OperationNotFound, kMetadataRequiredId,
                     nullptr)) {
        return;
      }
    }
    executor(GenError<OperationNotFound>{resultCb,
                                         {Message<AuthzTag>(kMetadataRequiredId, methodName)}});
    return;
  }

  std::vector<MethodCollectionPrivilege> privileges;
  std::list<BaseMessage> messages;
  if (!Detail::CollectRequirements(*state, model, *method, methodName, input, privileges,
                                   messages)) {
    if constexpr (kReported) {
      if (ReportHere(
              *reporting, here(), DecisionOutcome::ArgumentExtraction,
              messages.empty() ? Detail::ExtractArgsMessageId() : messages.front().id.c_str(),
              nullptr)) {
        return;
      }
    }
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
    if constexpr (kReported) {
      ReportHere(*reporting, here(), DecisionOutcome::NothingRequired, "", &privileges);
    }
    nextProvider->Invoke(method, input, activation, resultCb);
    return;
  }

  std::string user = Core::ActivationHelpers::ExtractUsername(activation);
  if (user.empty()) {
    const bool anonymous = std::find(schemes->begin(), schemes->end(),
                                     authnSchemas.noAuthenticationScheme) != schemes->end();
    if (anonymous) {
      LogLine(logger, 3, methodName,
              ": authn/authz mismatch. Allows anonymous access but requires privileges!");
    }
    LogLine(logger, 3, "No user found in activation");
    if constexpr (kReported) {
      if (ReportHere(*reporting, here(), DecisionOutcome::NoUser, kNoUserId, &privileges)) return;
    }
    executor(GenError<Unauthorized>{resultCb, {Message<AuthzTag>(kNoUserId)}});
    return;
  }

  // The job owns copies of everything it touches: it may run after Invoke
  // has returned, on a thread the executor chooses. Each copy shares
  // ownership with an owner of this thread (of the state, of the filter's
  // parts), so that it counts on a control block that other threads' calls
  // leave alone.
  const auto parts = callParts->ForThisThread<CallParts>();
  PrivilegeCheckCompletion completion{
      method,
      input,
      activation,
      resultCb,
      std::shared_ptr<Core::AsyncApiProvider>(parts, parts->nextProvider.get()),
      parts->logger ? std::shared_ptr<Log::Logger>(parts, parts->logger.get()) : nullptr,
      user,
      PartsExecutor{parts}};
  std::shared_ptr<PrivilegeChecker> checker(state, state->GetPrivilegeChecker().get());
  if constexpr (kReported) {
    // The record is made where the checker answers; what it needs goes with
    // the check. The completion's next provider shares ownership of this
    // thread's parts, which hold the reporter.
    Detail::HandObservedCheck(executor, std::move(checker), std::move(completion), *reporting,
                              std::move(privileges), state->GetAuthzInfo().get(), start);
  } else {
    executor(PrivilegeCheckJob{std::move(checker), std::move(user), activation,
                               std::move(privileges), std::move(completion)});
  }
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
