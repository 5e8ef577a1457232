// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the authorization filter, on random models, privilege maps,
// calls and users, through its public API: an AsyncAuthzFilter made from a
// model and a PrivilegeCheckerImpl, with an executor that queues its jobs.
//
// The input's bytes choose the model (packages with default, method and
// parameter-path privileges, scheme tables at the three levels, anonymous
// operations), the granted privileges, the operation called, the caller (none,
// an empty name or a user) and the call's input value, from small pools of
// names so that they meet often. For every input:
//  - every call gets exactly one answer: it reaches the next provider once,
//    or its result callback is called once, never both, and nothing is left
//    in the executor;
//  - an answer through the callback is an Unauthorized or OperationNotFound
//    error result with the final progress (0, 1, 1), and OperationNotFound
//    exactly when no level declares authentication for the operation and it
//    is not an anonymous operation;
//  - both detail levels of the checker, with a logger or without, give the
//    same outcome, and so does a filter that decides against a published
//    serving state of the same model and checker;
//  - the serving state's own lookups agree with the model's: its schemes are
//    FindSchema's, its package the first of the name.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_checker_impl.h"
#include "byte_reader.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"
#include "framework/method_result.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "fuzz_check.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::PrivilegeMap;
using Zeto::Data::DataValuePtr;
using Zeto::Fuzz::ByteReader;

const char* const kPackages[] = {"shop.orders", "shop", "shop.catalog", ""};
const char* const kInterfaces[] = {"shop.orders.Billing", "shop.orders.Orders",
                                   "shop.catalog.Products", "Tool", ""};
const char* const kMethods[] = {"charge", "create", "list", ""};
const char* const kPaths[] = {
    "payment.account",  "items.id", "items", "tags.#key", "tags.#value.owner", "", ".",
    "payment..account", "#other",   "x"};
const char* const kPrivileges[] = {"Billing.Charge", "Account.Use", "Orders.Read", ""};
const char* const kSchemes[] = {"com.example.password", "none", ""};
const char* const kUsers[] = {"alice", "bob"};
const char* const kTexts[] = {"acct-7", "sku-1", "", "shop.orders.Billing.charge"};
const char* const kFields[] = {"payment", "account", "items", "id", "tags",
                               "owner",   "key",     "value", "x"};

// Choices are read into locals first: the order in which a call's arguments
// are evaluated differs between compilers, and a corpus must replay alike.
std::string Operation(ByteReader& reader) {
  const std::string interfaceName = reader.Pick(kInterfaces);
  return interfaceName + "." + reader.Pick(kMethods);
}

Zeto::Authz::PrivilegeList Privileges(ByteReader& reader) {
  auto list = std::make_shared<std::vector<std::string>>();
  for (std::size_t i = reader.Below(3); i > 0; --i) list->push_back(reader.Pick(kPrivileges));
  return list;
}

std::shared_ptr<AuthzInfo> MakeModel(ByteReader& reader) {
  auto model = std::make_shared<AuthzInfo>();
  model->authnSchemas.noAuthenticationScheme = "none";
  for (std::size_t i = reader.Below(3); i > 0; --i) {
    model->authnSchemas.anonymousOperations.insert(Operation(reader));
  }
  for (std::size_t i = reader.Below(4); i > 0; --i) {
    Zeto::Authz::Package package;
    package.name = reader.Pick(kPackages);
    if (reader.Bool()) package.defaultPrivileges = Privileges(reader);
    for (std::size_t j = reader.Below(4); j > 0; --j) {
      const std::string interfaceName = reader.Pick(kInterfaces);
      const std::string methodName = reader.Pick(kMethods);
      Zeto::Authz::Method& method = package.methods[interfaceName + "." + methodName];
      if (reader.Bool()) method.privileges = Privileges(reader);
      for (std::size_t k = reader.Below(3); k > 0; --k) {
        const std::string path = reader.Pick(kPaths);
        method.paramPrivileges[methodName + (path.empty() ? "" : ".") + path] = Privileges(reader);
      }
    }
    model->packages.push_back(std::move(package));
  }
  Zeto::Authz::AuthnSchemasConfig& tables = model->authnSchemas;
  for (std::size_t i = reader.Below(4); i > 0; --i) {
    Zeto::Authz::AuthnSchemasConfig::SchemeTable* table =
        reader.Below(3) == 0   ? &tables.operationSchemes
        : reader.Below(2) == 0 ? &tables.serviceSchemes
                               : &tables.packageSchemes;
    const std::string key = table == &tables.operationSchemes ? Operation(reader)
                            : table == &tables.serviceSchemes ? reader.Pick(kInterfaces)
                                                              : reader.Pick(kPackages);
    std::vector<std::string>& schemes = (*table)[key];
    for (std::size_t j = reader.Below(3); j > 0; --j) schemes.push_back(reader.Pick(kSchemes));
  }
  return model;
}

PrivilegeMap MakeGrants(ByteReader& reader) {
  PrivilegeMap map;
  for (std::size_t i = reader.Below(8); i > 0; --i) {
    const std::string object = reader.Bool() ? Operation(reader) : reader.Pick(kTexts);
    const std::string user = reader.Pick(kUsers);
    std::vector<std::string>& held = map[object][user];
    for (std::size_t j = reader.Below(4); j > 0; --j) held.push_back(reader.Pick(kPrivileges));
  }
  return map;
}

DataValuePtr MakeValue(ByteReader& reader, int depth) {
  const std::size_t kind = depth >= 4 ? reader.Below(6) : reader.Below(10);
  switch (kind) {
    case 0:
    case 1:
      return Zeto::Data::StringValue::GetInstance(reader.Pick(kTexts));
    case 2:
      return Zeto::Data::IntegerValue::GetInstance(reader.Byte());
    case 3:
      return Zeto::Data::OptionalValue::GetInstance();
    case 4: {
      std::vector<std::string> texts;
      for (std::size_t i = reader.Below(3); i > 0; --i) texts.push_back(reader.Pick(kTexts));
      return Zeto::Data::ListValueString::GetInstance(std::move(texts));
    }
    case 5:
      return Zeto::Data::SecretValue::GetInstance(reader.Pick(kTexts));
    case 6:
      return Zeto::Data::OptionalValue::GetInstance(MakeValue(reader, depth + 1));
    case 7: {
      auto list = Zeto::Data::ListValue::GetInstance();
      for (std::size_t i = reader.Below(3); i > 0; --i) list->Append(MakeValue(reader, depth + 1));
      return list;
    }
    default: {
      auto structure = Zeto::Data::StructValue::GetInstance("s");
      for (std::size_t i = reader.Below(4); i > 0; --i) {
        const std::string name = reader.Pick(kFields);
        structure->SetField(name, MakeValue(reader, depth + 1));
      }
      return structure;
    }
  }
}

// The next provider: counts the calls that reach it and does not answer
// them, so that an answer of the filter's own shows apart.
class CountingProvider : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "CountingProvider"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>&, const DataValuePtr&,
              const std::shared_ptr<Zeto::Core::AsyncActivation>&,
              const Zeto::Core::AsyncApiResultCb&) override {
    ++calls;
  }
  int calls = 0;
};

enum class Outcome { Forwarded, Unauthorized, OperationNotFound };

struct Call {
  std::shared_ptr<const Zeto::Core::MethodIdentifier> method;
  DataValuePtr input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
};

// How the filter is made: from the model and the checker, or from a
// published serving state of them.
enum class Construction { ModelAndChecker, ServingState };

template <InfoLevel L>
Outcome Decide(const std::shared_ptr<AuthzInfo>& model, const PrivilegeMap& grants,
               const Call& call, bool withLogger,
               Construction construction = Construction::ModelAndChecker) {
  std::deque<std::function<void()>> jobs;
  const auto executor = [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); };
  const auto next = std::make_shared<CountingProvider>();
  std::ostringstream lines;
  std::shared_ptr<Zeto::Log::Logger> logger;
  if (withLogger) logger = Zeto::Log::MakeStreamLogger(lines, 0);
  const std::shared_ptr<Zeto::Authz::PrivilegeChecker> checker =
      Zeto::Authz::PrivilegeCheckerImpl<L>::GetInstance(grants);
  std::shared_ptr<Zeto::Authz::Filter::AsyncAuthzFilter> filter;
  if (construction == Construction::ModelAndChecker) {
    filter = std::make_shared<Zeto::Authz::Filter::AsyncAuthzFilter>(executor, next, model, checker,
                                                                     logger);
  } else {
    filter = std::make_shared<Zeto::Authz::Filter::AsyncAuthzFilter>(
        executor, next,
        std::make_shared<Zeto::Authz::Filter::PublishedServingState>(
            Zeto::Authz::Filter::ServingState::Make(model, checker)),
        logger);
  }

  int answers = 0;
  std::shared_ptr<const Zeto::Core::MethodResult> result;
  Zeto::Progress progress{};
  const Zeto::Core::AsyncApiResultCb resultCb =
      [&](const std::shared_ptr<const Zeto::Core::MethodResult>& r, const Zeto::Progress& p,
          const Zeto::Core::AsyncApiResultCb::Continuation&) {
        ++answers;
        result = r;
        progress = p;
      };
  filter->Invoke(call.method, call.input, call.activation, resultCb);
  filter.reset();  // the jobs own what they use
  for (int ran = 0; !jobs.empty(); ++ran) {
    FUZZ_CHECK(ran < 16, "the executor keeps getting jobs");
    std::function<void()> job = std::move(jobs.front());
    jobs.pop_front();
    job();
  }
  FUZZ_CHECK(answers + next->calls == 1, "a call got " + std::to_string(answers) +
                                             " replies and was forwarded " +
                                             std::to_string(next->calls) + " times");
  if (next->calls == 1) return Outcome::Forwarded;
  FUZZ_CHECK(result && result->IsError() && result->GetError() && !result->GetOutput(),
             "a reply that is not an error result");
  FUZZ_CHECK(progress.minimum == 0 && progress.maximum == 1 && progress.current == 1,
             "a reply without the final progress");
  const std::string& name = result->GetError()->GetName();
  if (name == "com.brenex.zeto.std.errors.unauthorized") return Outcome::Unauthorized;
  FUZZ_CHECK(name == "com.brenex.zeto.std.errors.operation_not_found", "a reply " + name);
  return Outcome::OperationNotFound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  const std::shared_ptr<AuthzInfo> model = MakeModel(reader);
  const PrivilegeMap grants = MakeGrants(reader);
  Call call;
  const std::string interfaceName = reader.Pick(kInterfaces);
  const std::string methodName = reader.Pick(kMethods);
  call.method = std::make_shared<const Zeto::Core::MethodIdentifier>(interfaceName, methodName);
  call.activation = std::make_shared<Zeto::Core::AsyncActivation>();
  const std::size_t caller = reader.Below(4);
  if (caller != 0) {
    call.activation->authnData = std::make_shared<const Zeto::Core::AuthenticationData>(
        Zeto::Core::AuthenticationData{caller == 1 ? "" : reader.Pick(kUsers), "basic"});
  }
  call.input = MakeValue(reader, 0);

  const Outcome verdict = Decide<InfoLevel::VerdictOnly>(model, grants, call, false);
  const Outcome detailed = Decide<InfoLevel::MissingPrivileges>(model, grants, call, true);
  FUZZ_CHECK(verdict == detailed, "the two detail levels decide otherwise");
  const Outcome served =
      Decide<InfoLevel::MissingPrivileges>(model, grants, call, false, Construction::ServingState);
  FUZZ_CHECK(served == detailed, "a filter on a serving state decides otherwise");

  const std::string operation = call.method->ToString();
  std::vector<std::string> schemes;
  const bool declared = model->authnSchemas.FindSchema(operation, schemes);
  const bool anonymous = model->authnSchemas.anonymousOperations.count(operation) != 0;
  FUZZ_CHECK((verdict == Outcome::OperationNotFound) == (!declared && !anonymous),
             "OperationNotFound for " + operation + " does not follow its metadata");

  const auto state = Zeto::Authz::Filter::ServingState::Make(
      model, Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(grants));
  const std::vector<std::string>* stateSchemes = state->FindSchemes(operation);
  FUZZ_CHECK(
      declared ? stateSchemes != nullptr && *stateSchemes == schemes : stateSchemes == nullptr,
      "the serving state finds other schemes for " + operation);
  for (const char* name : kPackages) {
    const Zeto::Authz::Package* first = nullptr;
    for (const Zeto::Authz::Package& package : model->packages) {
      if (package.name == name) {
        first = &package;
        break;
      }
    }
    FUZZ_CHECK(state->FindPackage(name) == first,
               std::string("the serving state finds another package '") + name + "'");
  }
  return 0;
}
