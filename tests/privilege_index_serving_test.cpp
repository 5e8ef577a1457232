// SPDX-License-Identifier: Apache-2.0
// A compact index built from a document is what a published serving state
// holds: calls are decided from it through the authorization filter, with
// the refusal the map checker gives, and a state that replaces it releases
// it on the publishing thread once no call holds it.
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "authz/filter/async_authz_filter.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/privilege_index_builder.h"
#include "authz/privilege_index_checker.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"
#include "two_states.h"

namespace {

using namespace TestSupport;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::PrivilegeIndexChecker;
using Zeto::Authz::Filter::AsyncAuthzFilter;
using Zeto::Authz::Filter::PublishedServingState;
using Zeto::Authz::Filter::ServingState;

// The grants of TwoStates' state A, as a document.
const char kGrantsA[] = R"([
  {"obj": "shop.orders.Billing.charge", "user": "u1", "privs": ["Charge.A"]},
  {"obj": "acct-1", "user": "u1", "privs": ["Account.Use"]}
])";

std::shared_ptr<Zeto::Authz::PrivilegeChecker> IndexChecker(const char* document) {
  Zeto::Authz::PrivilegeIndexBuilder builder;
  std::istringstream stream(document);
  EXPECT_TRUE(builder.Load(stream));
  return PrivilegeIndexChecker<InfoLevel::MissingPrivileges>::GetInstance(builder.Build());
}

TEST(PrivilegeIndexServingTest, APublishedIndexDecidesCallsAsTheMapDoes) {
  auto checker = IndexChecker(kGrantsA);
  const std::weak_ptr<Zeto::Authz::PrivilegeChecker> watch = checker;
  auto published = std::make_shared<PublishedServingState>(
      ServingState::Make(TwoStates::Model("Charge.A"), std::move(checker)));
  JobQueue jobs;
  const auto next = std::make_shared<NextProvider>();
  AsyncAuthzFilter filter(jobs.Executor(), next, published, nullptr);
  const auto charge = [&](const char* user) {
    ResultCatcher catcher;
    filter.Invoke(TwoStates::Charge(), ShopModel::Charge(TestValues::Str("acct-1")),
                  ActivationFor(user), catcher.Callback());
    jobs.RunAll();
    return catcher.Replies().empty() ? std::string("<no reply>")
                                     : Describe(catcher.Replies().back().result);
  };
  EXPECT_EQ(TwoStates::kDone, charge("u1"));
  EXPECT_EQ(TwoStates::kRefusedA, charge("u2"));  // the map checker's refusal, word for word

  // The publisher keeps the replaced state until it alone holds it, then
  // drops it: the index is released here, not on a calling thread.
  std::shared_ptr<const ServingState> replaced = published->Current();
  ASSERT_TRUE(published->Publish(TwoStates::StateB()));
  EXPECT_EQ(1, replaced.use_count());
  EXPECT_FALSE(watch.expired());
  replaced.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(TwoStates::kDone, charge("u2"));
}

}  // namespace
