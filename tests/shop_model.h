// SPDX-License-Identifier: Apache-2.0
// A hand-built authorization model for the filter tests:
//   shop.orders  no default privileges; its Billing service is authenticated
//                with "basic"; Billing.charge needs Billing.Charge and
//                Account.Use on the text at spec.account; Billing.tag needs
//                Billing.Tag and has two optional paths (spec.first,
//                spec.second); Billing.status needs nothing; Public.ping
//                accepts the anonymous scheme "none" yet needs Ping.
//   shop.legacy  no schemes at all, default privilege Legacy.Use;
//                Health.check is allowed anonymously.
#ifndef AUTHZ_TESTS_SHOP_MODEL_H_
#define AUTHZ_TESTS_SHOP_MODEL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_info.h"
#include "test_values.h"

namespace ShopModel {

inline Zeto::Authz::PrivilegeList Privs(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

inline std::shared_ptr<Zeto::Authz::AuthzInfo> MakeModel() {
  auto model = std::make_shared<Zeto::Authz::AuthzInfo>();
  Zeto::Authz::Package orders;
  orders.name = "shop.orders";
  orders.methods["shop.orders.Billing.charge"].privileges = Privs({"Billing.Charge"});
  orders.methods["shop.orders.Billing.charge"].paramPrivileges["charge.spec.account"] =
      Privs({"Account.Use"});
  orders.methods["shop.orders.Billing.tag"].privileges = Privs({"Billing.Tag"});
  orders.methods["shop.orders.Billing.tag"].paramPrivileges["tag.spec.first"] = Privs({"T"});
  orders.methods["shop.orders.Billing.tag"].paramPrivileges["tag.spec.second"] = Privs({"T"});
  orders.methods["shop.orders.Public.ping"].privileges = Privs({"Ping"});
  model->packages.push_back(orders);

  Zeto::Authz::Package legacy;
  legacy.name = "shop.legacy";
  legacy.defaultPrivileges = Privs({"Legacy.Use"});
  legacy.methods["shop.legacy.Health.check"].paramPrivileges["check.spec.account"] = Privs({"X"});
  model->packages.push_back(legacy);

  model->authnSchemas.noAuthenticationScheme = "none";
  model->authnSchemas.anonymousOperations = {"shop.legacy.Health.check"};
  model->authnSchemas.serviceSchemes["shop.orders.Billing"] = {"basic"};
  model->authnSchemas.operationSchemes["shop.orders.Public.ping"] = {"basic", "none"};
  return model;
}

// An input whose spec.account holds `account`.
inline Zeto::Data::DataValuePtr Charge(Zeto::Data::DataValuePtr account) {
  return TestValues::Struct({{"spec", TestValues::Struct({{"account", std::move(account)}})}});
}

}  // namespace ShopModel
#endif  // AUTHZ_TESTS_SHOP_MODEL_H_
