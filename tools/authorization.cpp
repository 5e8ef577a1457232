// SPDX-License-Identifier: Apache-2.0
#include "authorization.h"

#include <deque>
#include <fstream>
#include <functional>
#include <list>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/require_user_authz.h"
#include "authz/filter/require_user_config.h"
#include "authz/observe/decision_fan_out.h"
#include "authz/privilege_checker_impl.h"
#include "decision_keeper.h"
#include "document_loading.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/method_identifier.h"
#include "framework/method_result.h"
#include "framework/primitive_values.h"
#include "framework/std_errors.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

using Com::Brenex::Zeto::Std::Errors::OperationNotFound;
using Com::Brenex::Zeto::Std::Errors::Unauthorized;

// The provider behind the filter: it answers every call that reaches it with
// an empty output, and counts them.
class RecordingProvider : public Core::AsyncApiProvider {
 public:
  // Decide requires exactly one call before it reports an allowed decision, so an answer that
  // never passed through the filter is noticed.
  int calls = 0;

  // Zeto::Core::AsyncApiProvider
  std::string ToString() const override { return "zeto-authz recording provider"; }
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>&,
              const std::shared_ptr<const Data::DataValue>&,
              const std::shared_ptr<Core::AsyncActivation>&,
              const Core::AsyncApiResultCb& resultCb) override {
    ++calls;
    // The callback runs inside Invoke, so the answer is on its way back before Invoke returns.
    resultCb(Core::MethodResult::GetOutputInstance(Data::VoidValue::GetInstance()),
             Zeto::Progress{0, 1, 1}, Core::AsyncApiResultCb::Continuation());
  }
};

// Passes every call on to the next provider and notes that one came by.
class PassingProvider : public Core::AsyncApiProvider {
 public:
  explicit PassingProvider(std::shared_ptr<Core::AsyncApiProvider> next) : next_(std::move(next)) {}

  // Stays false when a filter in front refuses the call; Decide hands it on as
  // authorizationReached.
  bool reached = false;

  // Zeto::Core::AsyncApiProvider
  std::string ToString() const override { return "zeto-authz passing provider"; }
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>& method,
              const std::shared_ptr<const Data::DataValue>& input,
              const std::shared_ptr<Core::AsyncActivation>& activation,
              const Core::AsyncApiResultCb& resultCb) override {
    reached = true;
    next_->Invoke(method, input, activation, resultCb);
  }

 private:
  std::shared_ptr<Core::AsyncApiProvider> next_;
};

// What the checker was asked and answered during one call.
struct CheckRecord {
  // Tells "never asked" from "asked and nothing missing", which both leave the missing list empty.
  bool consulted = false;
  std::vector<MethodCollectionPrivilege> checked;
  // Filled when the checker completes, which may be later than the question itself.
  PrivilegeChecker::FailedPrivileges missing;
};

// Passes every check on to the library's checker unchanged and keeps a copy
// of the question and the answer for --explain.
class RecordingChecker : public PrivilegeChecker {
 public:
  // The record is shared with Decide, which reads it once the call has been answered.
  RecordingChecker(std::shared_ptr<PrivilegeChecker> checker, std::shared_ptr<CheckRecord> record)
      : checker_(std::move(checker)), record_(std::move(record)) {}

  // Zeto::Authz::PrivilegeChecker
  void AsyncValidate(const std::string& user,
                     const std::shared_ptr<Core::AsyncActivation>& activation,
                     const std::vector<MethodCollectionPrivilege>& privileges,
                     const Completion& completion) const override {
    // The method is const, yet it may write here: the record is reached through a pointer and is
    // not part of the checker itself.
    record_->consulted = true;
    record_->checked = privileges;
    // Capturing the member would capture this. A local pointer lets the callback keep the record
    // alive even if it outlives the checker.
    std::shared_ptr<CheckRecord> record = record_;
    checker_->AsyncValidate(
        user, activation, privileges,
        [record, completion](const std::shared_ptr<const Data::ErrorValue>& error,
                             const FailedPrivileges& failed) {
          // Stored before the completion runs, so whatever the filter does next finds the record
          // filled.
          record->missing = failed;
          completion(error, failed);
        });
  }

 private:
  std::shared_ptr<PrivilegeChecker> checker_;
  std::shared_ptr<CheckRecord> record_;
};

// The result that reached the call's result callback.
struct Answer {
  // Counted rather than flagged, so that a second answer is noticed and does not silently replace
  // the first.
  int count = 0;
  std::shared_ptr<const Core::MethodResult> result;
};

// Shortens the names of two standard errors for the reports; any other error keeps its full name.
std::string ErrorName(const Data::ErrorValue& error) {
  if (error.GetName() == Unauthorized::kValueName) return "Unauthorized";
  if (error.GetName() == OperationNotFound::kValueName) return "OperationNotFound";
  return error.GetName();
}

// A field that is absent or holds no string gives an empty string, so callers cannot tell these
// cases from an empty text.
std::string TextField(const Data::StructValue& structure, const std::string& name) {
  const std::shared_ptr<const Data::DataValue> field = structure.GetField(name);
  const std::shared_ptr<Data::StringValue> text =
      field ? field->cast<Data::StringValue>() : nullptr;
  return text ? text->GetValue() : std::string();
}

// The (id, default text) of every message structure in the error's
// "messages" field.
std::vector<std::pair<std::string, std::string>> ErrorMessages(const Data::ErrorValue& error) {
  std::vector<std::pair<std::string, std::string>> messages;
  const std::shared_ptr<const Data::DataValue> field = error.GetField("messages");
  const std::shared_ptr<Data::ListValue> list = field ? field->cast<Data::ListValue>() : nullptr;
  // An error without a list of messages is an ordinary case and gives an empty result.
  if (!list) return messages;
  for (const auto& element : list->GetElements()) {
    const std::shared_ptr<Data::StructValue> message =
        element ? element->cast<Data::StructValue>() : nullptr;
    // Elements that are not structures are skipped. A structure without an id is kept, with an
    // empty id, and the order of the list is preserved.
    if (!message) continue;
    messages.emplace_back(TextField(*message, "id"), TextField(*message, "default_message"));
  }
  return messages;
}

}  // namespace

// Loads all metadata documents into one model and all privilege documents into one map, then
// builds the checker from the finished map. The result holds what Decide needs for any number of
// calls.
Authorization BuildAuthorization(const AuthorizationSettings& settings) {
  Authorization authorization;
  authorization.model = std::make_shared<AuthzInfo>();
  authorization.model->authnSchemas.noAuthenticationScheme = settings.noAuthenticationScheme;
  authorization.model->authnSchemas.anonymousOperations = settings.anonymousOperations;
  authorization.logger = settings.logger;
  authorization.detail = settings.detail;

  // Every file is opened before any is loaded, so that a missing file is
  // reported as such whatever its place in the list.
  std::list<std::ifstream> metadata(settings.metadataFiles.size());
  std::list<std::ifstream> privileges(settings.privilegeFiles.size());
  // Each list holds one stream per path in the same order, so the iterator and the path advance
  // together. Both the opening and the loading loops depend on that.
  auto stream = metadata.begin();
  for (const std::string& path : settings.metadataFiles) OpenDocument(path, *stream++);
  stream = privileges.begin();
  for (const std::string& path : settings.privilegeFiles) OpenDocument(path, *stream++);

  stream = metadata.begin();
  for (const std::string& path : settings.metadataFiles) {
    // A new list for each document, so that a failure reports only the messages of the file it
    // names.
    std::list<BaseMessage> messages;
    if (!LoadMetadata(*stream++, authorization.model, settings.logger, messages)) {
      FailToLoad(path, "metadata document", messages);
    }
  }
  auto map = std::make_shared<PrivilegeMap>();
  stream = privileges.begin();
  for (const std::string& path : settings.privilegeFiles) {
    std::list<BaseMessage> messages;
    if (!LoadPrivileges(*stream++, *map, messages)) {
      FailToLoad(path, "privilege document", messages);
    }
  }
  // At detail 0 the checker only gives a verdict; any other value selects the one that also names
  // the missing privileges.
  if (settings.detail == 0) {
    authorization.checker = PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(*map);
  } else {
    authorization.checker = PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(*map);
  }
  // Moved only now, because the checker was built from *map and the pointer is null afterwards.
  authorization.privileges = std::move(map);
  return authorization;
}

// Splits at the last dot: "t.pkg.Svc.a" becomes "t.pkg.Svc" and "a". Without a dot, or with an
// empty part as in ".a" and "a.", it returns false and leaves both outputs untouched.
bool SplitOperation(const std::string& operation, std::string& interfaceName,
                    std::string& methodName) {
  const std::size_t dot = operation.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == operation.size()) return false;
  interfaceName = operation.substr(0, dot);
  methodName = operation.substr(dot + 1);
  return true;
}

// Sends one call through a chain built just for it: the user check if asked for, the probe, the
// authorization filter, then the recording provider. Flags and counters therefore start fresh each
// time. Throws ToolError when the chain does not answer exactly once.
Decision Decide(const Authorization& authorization, const Call& call,
                const Filter::DecisionReporting& reporting) {
  // Jobs run one after the other on this thread until none is left; a job
  // may hand the executor further jobs (a refusal's reply, say).
  auto jobs = std::make_shared<std::deque<std::function<void()>>>();
  // Only queues the job; the loop further down runs it. The queue is shared, so every copy of the
  // executor held by a filter feeds the same one.
  Filter::Executor executor = [jobs](std::function<void()> job) {
    jobs->push_back(std::move(job));
  };
  auto next = std::make_shared<RecordingProvider>();
  auto record = std::make_shared<CheckRecord>();
  auto checker = std::make_shared<RecordingChecker>(authorization.checker, record);
  // The filters' records are kept for the decision, and reach the caller's
  // observer too.
  auto keeper = std::make_shared<DecisionKeeper>();
  // The caller's settings are const, so a copy gets the combined observer and leaves the original
  // as it was.
  Filter::DecisionReporting reportingAlso = reporting;
  reportingAlso.observer = std::make_shared<Observe::DecisionFanOut>(
      std::vector<std::shared_ptr<Observe::DecisionObserver>>{keeper, reporting.observer});
  auto filter = std::make_shared<Filter::AsyncAuthzFilter>(
      executor, next, authorization.model, checker, authorization.logger, reportingAlso);
  // Stands between the two filters, so that a call stopped by the user check can be told from one
  // that the authorization filter refused.
  auto probe = std::make_shared<PassingProvider>(filter);
  std::shared_ptr<Core::AsyncApiProvider> chain = probe;
  if (call.requireUser) {
    auto config = std::make_shared<Filter::RequireUserConfig>();
    // Only the called interface is listed, which makes the user check apply to this call.
    config->required.insert(call.interfaceName);
    chain = std::make_shared<Filter::RequireUserAuthz>(executor, config, probe,
                                                       authorization.logger, reportingAlso);
  }

  auto activation = std::make_shared<Core::AsyncActivation>();
  // Without a user the activation carries no authentication data at all. An empty user name with
  // hasUser set is a different case and does carry it.
  if (call.hasUser) {
    auto authn = std::make_shared<Core::AuthenticationData>();
    authn->userName = call.user;
    activation->authnData = authn;
  }
  auto answer = std::make_shared<Answer>();
  Core::AsyncApiResultCb resultCb =
      [answer](const std::shared_ptr<const Core::MethodResult>& result, const Zeto::Progress&,
               const Core::AsyncApiResultCb::Continuation&) {
        ++answer->count;
        answer->result = result;
      };
  auto method = std::make_shared<const Core::MethodIdentifier>(call.interfaceName, call.methodName);

  // May answer at once or only queue work, so the outcome must not be read before the loop below
  // has finished.
  chain->Invoke(method, call.input, activation, resultCb);
  while (!jobs->empty()) {
    // The job is taken off the queue before it runs, as it may add further jobs. The loop then
    // tests the updated queue.
    std::function<void()> job = std::move(jobs->front());
    jobs->pop_front();
    job();
  }

  // With the queue empty nothing on this thread can still answer, so a count of 0 is final. A
  // count of 2 or an empty result is refused as well.
  if (answer->count != 1 || !answer->result) {
    throw ToolError("the authorization filter answered the call " + std::to_string(answer->count) +
                    " times instead of once");
  }
  Decision decision;
  // Both filters report to the same keeper, and the last record is taken. If nothing was recorded,
  // the field keeps its initial value.
  if (!keeper->Decisions().empty()) decision.record = keeper->Decisions().back().json;
  decision.authorizationReached = probe->reached;
  decision.checkerConsulted = record->consulted;
  decision.checked = record->checked;
  decision.missing = record->missing;
  const std::shared_ptr<const Data::ErrorValue>& error = answer->result->GetError();
  if (!answer->result->IsError() || !error) {
    // The lack of an error is not enough to call it allowed: the provider behind the filter must
    // have received the call exactly once.
    if (next->calls != 1)
      throw ToolError("the call was answered without an error but not forwarded");
    decision.allowed = true;
    return decision;
  }
  // Every error comes through here, so an unknown operation and a lack of privileges differ only
  // in the name and messages.
  decision.error = ErrorName(*error);
  decision.messages = ErrorMessages(*error);
  return decision;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
