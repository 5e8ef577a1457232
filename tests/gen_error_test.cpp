// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/gen_error.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "framework/std_errors.h"
#include "messages/message.h"
#include "test_support.h"

namespace {

namespace Errors = Com::Brenex::Zeto::Std::Errors;
using AuthzMessage = Zeto::Message<Zeto::Authz::AuthzTag>;
using Zeto::Authz::Filter::GenError;

const std::list<Zeto::BaseMessage> kMessages = {
    AuthzMessage("zeto.authz.error.unauthorized"),
    AuthzMessage("zeto.authz.error.no.privs", std::string("Billing.Charge")),
    AuthzMessage("zeto.authz.error.no.user"),
};
const std::vector<std::string> kIds = {"zeto.authz.error.unauthorized", "zeto.authz.error.no.privs",
                                       "zeto.authz.error.no.user"};

// The two instantiations differ only in the error they build; each reply is
// an error result with no output, the final progress and no continuation.
TEST(GenErrorTest, RepliesWithTheErrorAndItsMessagesInOrder) {
  TestSupport::ResultCatcher catcher;
  const struct {
    const char* name;
    std::function<void()> job;
    const char* valueName;
    int64_t errorType;
    std::vector<std::string> ids;
  } cases[] = {
      {"unauthorized", GenError<Errors::Unauthorized>{catcher.Callback(), kMessages},
       "com.brenex.zeto.std.errors.unauthorized", 21, kIds},
      {"operation not found", GenError<Errors::OperationNotFound>{catcher.Callback(), kMessages},
       "com.brenex.zeto.std.errors.operation_not_found", 13, kIds},
      {"unauthorized, no messages",
       GenError<Errors::Unauthorized>{catcher.Callback(), {}},
       "com.brenex.zeto.std.errors.unauthorized",
       21,
       {}},
  };
  EXPECT_TRUE(catcher.Replies().empty()) << "nothing is sent before the job runs";
  for (const auto& c : cases) c.job();

  const std::vector<TestSupport::Reply> replies = catcher.Replies();
  ASSERT_EQ(3u, replies.size());
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const TestSupport::Reply& reply = replies[i];
    ASSERT_TRUE(reply.result);
    EXPECT_TRUE(reply.result->IsError());
    EXPECT_EQ(nullptr, reply.result->GetOutput());
    EXPECT_EQ(cases[i].valueName, reply.ErrorName());
    EXPECT_EQ(cases[i].errorType, reply.ErrorType());
    EXPECT_EQ(cases[i].ids, reply.MessageIds());
    EXPECT_EQ(0, reply.progress.minimum);
    EXPECT_EQ(1, reply.progress.maximum);
    EXPECT_EQ(1, reply.progress.current);
    EXPECT_TRUE(reply.continuationEmpty);
  }
}

// A copy owns its own callback and messages: it still replies after the
// original is gone, and each run sends one reply.
TEST(GenErrorTest, CopiesOwnWhatTheyNeed) {
  TestSupport::ResultCatcher catcher;
  std::function<void()> copy;
  {
    std::list<Zeto::BaseMessage> messages = kMessages;
    GenError<Errors::Unauthorized> original{catcher.Callback(), messages};
    copy = original;
    messages.clear();
  }
  copy();
  copy();
  const auto replies = catcher.Replies();
  ASSERT_EQ(2u, replies.size());
  EXPECT_EQ(kIds, replies[0].MessageIds());
  EXPECT_EQ(kIds, replies[1].MessageIds());
  EXPECT_NE(replies[0].result, replies[1].result) << "each run builds a new result";
}

}  // namespace
