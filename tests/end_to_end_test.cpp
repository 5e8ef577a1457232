// SPDX-License-Identifier: Apache-2.0
// The authorization filter over a model and privilege data loaded from their
// documents with the library's own loaders.
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/filter/async_authz_filter.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "authz/privilege_checker_impl.h"
#include "error_reader.h"
#include "fakes.h"
#include "shop_model.h"
#include "test_values.h"

namespace {

using namespace TestSupport;
using TestValues::Int;
using TestValues::Str;
using TestValues::Struct;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::Filter::AsyncAuthzFilter;

// Billing.charge needs Billing.Charge on itself and Account.Use on the text
// at charge.spec.account; it is the one operation with an authentication
// scheme.
const char kMetadata[] = R"({
  "privilege": {
    "component": {
      "name": "orders",
      "shop.orders.Billing": {
        "charge": ["Billing.Charge"],
        "charge.spec.account": ["Account.Use"]
      }
    }
  },
  "authentication": {
    "component": {
      "name": "orders",
      "schemes": {"session": {"authenticationScheme": "session-scheme"}},
      "operations": {"shop.orders.Billing.charge": ["session"]}
    }
  }
})";

// u1 may charge acct-7; u2 may charge, but uses no account.
const char kPrivileges[] = R"([
  {"obj": "shop.orders.Billing.charge", "user": "u1", "privs": ["Billing.Charge"]},
  {"obj": "acct-7", "user": "u1", "privs": ["Account.Use"]},
  {"obj": "shop.orders.Billing.charge", "user": "u2", "privs": ["Billing.Charge"]}
])";

// Loads kPrivileges anew for each call and hands the map to the checker. The level is a template
// argument, so a value known only at run time has to be turned into one of two types here; both
// are returned as the common base.
std::shared_ptr<Zeto::Authz::PrivilegeChecker> LoadChecker(InfoLevel level) {
  Zeto::Authz::PrivilegeMap map;
  std::istringstream document(kPrivileges);
  std::list<Zeto::BaseMessage> messages;
  EXPECT_TRUE(Zeto::Authz::AuthzDataJsonParser::Load(document, map, messages));
  // Checked besides the result, so that a load that succeeds but has something to say about the
  // document also fails the test.
  EXPECT_TRUE(messages.empty());
  if (level == InfoLevel::VerdictOnly) {
    return Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(std::move(map));
  }
  return Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(
      std::move(map));
}

// Makes the model from kMetadata. Load fills the object it is given, so the model is created
// first, and the scheme for calls without authentication is set in code because the document does
// not hold it.
std::shared_ptr<Zeto::Authz::AuthzInfo> LoadModel() {
  auto model = std::make_shared<Zeto::Authz::AuthzInfo>();
  model->authnSchemas.noAuthenticationScheme = "anonymous-scheme";
  std::istringstream document(kMetadata);
  std::list<Zeto::BaseMessage> messages;
  EXPECT_TRUE(
      Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(document, model, nullptr, messages));
  EXPECT_TRUE(messages.empty());
  return model;
}

// Each row runs against both checker levels, from the loaded text to the reply. Calls go to
// shop.orders.Billing; only the method, the input and the user vary.
TEST(EndToEndTest, LoadedDocumentsDecideEveryCall) {
  const std::string unauthorized = "com.brenex.zeto.std.errors.unauthorized";
  const auto account = [](Zeto::Data::DataValuePtr value) { return ShopModel::Charge(value); };
  const struct {
    const char* name;
    const char* methodName;
    Zeto::Data::DataValuePtr input;
    const char* user;
    // The two expected replies differ only where the checker refuses: VerdictOnly gives the bare
    // error, MissingPrivileges adds the names. For u3, who holds nothing, that is
    // no.privs(Account.Use,Billing.Charge). Refusals made before the checker is asked, such as an
    // account that is no text, read the same at both levels.
    std::string verdictOnly;
    std::string missingPrivileges;
  } cases[] = {
      {"holds both privileges", "charge", account(Str("acct-7")), "u1", "done", "done"},
      {"lacks the account privilege", "charge", account(Str("acct-7")), "u2", unauthorized,
       unauthorized + " zeto.authz.error.no.privs(Account.Use)"},
      {"another account", "charge", account(Str("acct-8")), "u1", unauthorized,
       unauthorized + " zeto.authz.error.no.privs(Account.Use)"},
      {"unknown user", "charge", account(Str("acct-7")), "u3", unauthorized,
       unauthorized + " zeto.authz.error.no.privs(Account.Use,Billing.Charge)"},
      {"no account in the call: only the operation's privilege is needed", "charge",
       Struct({{"spec", Struct({})}}), "u2", "done", "done"},
      {"account is not a text", "charge", account(Int(7)), "u1",
       unauthorized + " zeto.authz.error.extract.args(IntegerValue not supported)",
       unauthorized + " zeto.authz.error.extract.args(IntegerValue not supported)"},
      {"no user", "charge", account(Str("acct-7")), nullptr,
       unauthorized + " zeto.authz.error.no.user()", unauthorized + " zeto.authz.error.no.user()"},
      {"operation without authentication metadata", "refund", account(Str("acct-7")), "u1",
       "com.brenex.zeto.std.errors.operation_not_found "
       "zeto.authentication.metadata.required(shop.orders.Billing.refund)",
       "com.brenex.zeto.std.errors.operation_not_found "
       "zeto.authentication.metadata.required(shop.orders.Billing.refund)"},
  };

  // Queue, next provider, model and checker are made anew for each level, so nothing carries over
  // from the first pass to the second. Within a pass the rows share one filter, and a row must not
  // depend on those before it.
  for (const InfoLevel level : {InfoLevel::VerdictOnly, InfoLevel::MissingPrivileges}) {
    JobQueue jobs;
    const auto next = std::make_shared<NextProvider>();
    const auto filter = std::make_shared<AsyncAuthzFilter>(jobs.Executor(), next, LoadModel(),
                                                           LoadChecker(level), nullptr);
    for (const auto& c : cases) {
      // The level is part of the trace because each row runs twice and its name alone would not
      // tell which run failed.
      SCOPED_TRACE(std::string(c.name) +
                   (level == InfoLevel::VerdictOnly ? " (verdict only)" : " (missing privileges)"));
      ResultCatcher catcher;
      // In the row with an empty spec the path charge.spec.account finds nothing, so Account.Use
      // is not asked for and u2 passes with Billing.Charge alone. With acct-7 in the input the
      // same user is refused.
      filter->Invoke(
          std::make_shared<const Zeto::Core::MethodIdentifier>("shop.orders.Billing", c.methodName),
          c.input, ActivationFor(c.user), catcher.Callback());
      // The privilege check waits in the queue, so a call that needs one has no reply before this.
      jobs.RunAll();
      const std::vector<Reply> replies = catcher.Replies();
      // One reply, no more and no fewer; it also makes the access to replies[0] below valid.
      ASSERT_EQ(1u, replies.size());
      EXPECT_EQ(level == InfoLevel::VerdictOnly ? c.verdictOnly : c.missingPrivileges,
                Describe(replies[0].result));
    }
  }
}

}  // namespace
