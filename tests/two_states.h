// SPDX-License-Identifier: Apache-2.0
// Two serving states whose documents answer the same calls differently, and
// whose mixtures (one state's model with the other's checker) answer them
// differently again, so that a call decided half against each shows.
//   model A  shop.orders.Billing.charge needs Charge.A, and Account.Use on
//            the text at spec.account
//   model B  the same operation needs Charge.B instead of Charge.A
//   grants A u1 holds Charge.A and Account.Use on acct-1; u2 holds nothing
//   grants B u1 and u2 hold Charge.B and Account.Use on acct-1
// Both models authenticate shop.orders.Billing with "basic" and have the
// anonymous scheme "none". The checkers report the missing privileges.
#ifndef AUTHZ_TESTS_TWO_STATES_H_
#define AUTHZ_TESTS_TWO_STATES_H_

#include <memory>
#include <string>
#include <vector>

#include "authz/authz_info.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_map.h"
#include "framework/method_identifier.h"
#include "shop_model.h"

namespace TwoStates {

inline std::shared_ptr<Zeto::Authz::AuthzInfo> Model(const std::string& charge) {
  auto model = std::make_shared<Zeto::Authz::AuthzInfo>();
  Zeto::Authz::Package orders;
  orders.name = "shop.orders";
  Zeto::Authz::Method& method = orders.methods["shop.orders.Billing.charge"];
  method.privileges = ShopModel::Privs({charge});
  method.paramPrivileges["charge.spec.account"] = ShopModel::Privs({"Account.Use"});
  model->packages.push_back(orders);
  model->authnSchemas.noAuthenticationScheme = "none";
  model->authnSchemas.serviceSchemes["shop.orders.Billing"] = {"basic"};
  return model;
}

inline std::shared_ptr<Zeto::Authz::PrivilegeChecker> Checker(bool b) {
  Zeto::Authz::PrivilegeMap map;
  if (b) {
    for (const char* user : {"u1", "u2"}) {
      map["shop.orders.Billing.charge"][user] = {"Charge.B"};
      map["acct-1"][user] = {"Account.Use"};
    }
  } else {
    map["shop.orders.Billing.charge"]["u1"] = {"Charge.A"};
    map["acct-1"]["u1"] = {"Account.Use"};
  }
  using Checker = Zeto::Authz::PrivilegeCheckerImpl<Zeto::Authz::InfoLevel::MissingPrivileges>;
  return Checker::GetInstance(std::move(map));
}

inline std::shared_ptr<const Zeto::Authz::Filter::ServingState> StateA() {
  return Zeto::Authz::Filter::ServingState::Make(Model("Charge.A"), Checker(false));
}
inline std::shared_ptr<const Zeto::Authz::Filter::ServingState> StateB() {
  return Zeto::Authz::Filter::ServingState::Make(Model("Charge.B"), Checker(true));
}

inline std::shared_ptr<const Zeto::Core::MethodIdentifier> Charge() {
  return std::make_shared<const Zeto::Core::MethodIdentifier>("shop.orders.Billing", "charge");
}

// The answers (as TestSupport::Describe gives them) to a charge of acct-1.
const char kDone[] = "done";
// u2 under state A.
const char kRefusedA[] =
    "com.brenex.zeto.std.errors.unauthorized zeto.authz.error.no.privs(Account.Use,Charge.A)";

}  // namespace TwoStates
#endif  // AUTHZ_TESTS_TWO_STATES_H_
