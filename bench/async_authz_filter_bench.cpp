// SPDX-License-Identifier: Apache-2.0
// One allowed call through the authorization filter, with an executor that
// runs each job at once: scheme lookup, requirement collection from the
// model and one argument path, the privilege check and the forwarding.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/privilege_checker_impl.h"
#include "framework/compound_values.h"
#include "framework/primitive_values.h"

namespace {

using namespace Zeto;

// Times one allowed call from Invoke to the next provider. The benchmark builds a model with two
// requirements, a privilege map that grants both to u1, and an input whose account leads to the
// second one. The filter joins these, and CountingProvider at its end counts what arrives, so the
// run can be checked afterwards.
class CountingProvider : public Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "CountingProvider"; }
  void Invoke(const std::shared_ptr<const Core::MethodIdentifier>&,
              const std::shared_ptr<const Data::DataValue>&,
              const std::shared_ptr<Core::AsyncActivation>&,
              const Core::AsyncApiResultCb&) override {
    // The result callback is not called, so the measured path ends at the forwarding.
    ++calls;
  }
  // A plain long is enough: the benchmark runs on one thread and the executor runs jobs on the
  // calling thread.
  long calls = 0;
};

Authz::PrivilegeList Privs(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

void BM_InvokeAllowedCall(benchmark::State& state) {
  auto model = std::make_shared<Authz::AuthzInfo>();
  Authz::Package package;
  package.name = "shop.orders";
  // A reference into package, which push_back copies below; the method must be filled in before
  // that, or the model would miss the change.
  Authz::Method& charge = package.methods["shop.orders.Billing.charge"];
  charge.privileges = Privs({"Billing.Charge"});
  // The steps after the method name match the input's fields: spec, then account, gives acct-7,
  // the object on which Account.Use is needed.
  charge.paramPrivileges["charge.spec.account"] = Privs({"Account.Use"});
  model->packages.push_back(package);
  model->authnSchemas.serviceSchemes["shop.orders.Billing"] = {"basic"};

  Authz::PrivilegeMap map;
  // One grant is keyed by the operation, the other by the argument's value; u1 needs both for the
  // call to go through.
  map["shop.orders.Billing.charge"]["u1"] = {"Billing.Charge"};
  map["acct-7"]["u1"] = {"Account.Use"};
  auto checker =
      Authz::PrivilegeCheckerImpl<Authz::InfoLevel::VerdictOnly>::GetInstance(std::move(map));

  auto next = std::make_shared<CountingProvider>();
  auto filter = std::make_shared<Authz::Filter::AsyncAuthzFilter>(
      [](std::function<void()> job) { job(); }, next, model, checker, nullptr);

  const auto method =
      std::make_shared<const Core::MethodIdentifier>("shop.orders.Billing", "charge");
  auto spec = Data::StructValue::GetInstance("spec");
  spec->SetField("account", Data::StringValue::GetInstance("acct-7"));
  auto input = Data::StructValue::GetInstance("input");
  input->SetField("spec", spec);
  // Converted once here, so the loop does not make a temporary shared_ptr of the base type for
  // each call.
  const std::shared_ptr<const Data::DataValue> inputValue = input;
  auto activation = std::make_shared<Core::AsyncActivation>();
  activation->authnData =
      std::make_shared<const Core::AuthenticationData>(Core::AuthenticationData{"u1", "basic"});
  const Core::AsyncApiResultCb resultCb = [](const std::shared_ptr<const Core::MethodResult>&,
                                             const Progress&,
                                             const Core::AsyncApiResultCb::Continuation&) {};

  for (auto _ : state) filter->Invoke(method, inputValue, activation, resultCb);
  // A refused call would time a shorter path, so a count that differs from the iterations marks
  // the run as failed.
  if (next->calls != static_cast<long>(state.iterations()))
    state.SkipWithError("call not forwarded");
}
BENCHMARK(BM_InvokeAllowedCall);

}  // namespace
