// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/gen_error.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "error_reader.h"
#include "fakes.h"
#include "framework/std_errors.h"
#include "messages/message.h"

namespace {

namespace Errors = Com::Brenex::Zeto::Std::Errors;
using AuthzMessage = Zeto::Message<Zeto::Authz::AuthzTag>;
using Zeto::Authz::Filter::GenError;

// Runs GenError objects as plain std::function jobs and reads what they send from a ResultCatcher.
// Each job is built from the catcher's callback and a message list, then called with no arguments,
// and the reply is looked up afterwards through Replies(). kMessages is the input and kTexts is
// what must be read back from the resulting error, entry by entry and in the same order, so a
// change to one list needs the matching change to the other.
const std::list<Zeto::BaseMessage> kMessages = {
    AuthzMessage("zeto.authz.error.unauthorized"),
    AuthzMessage("zeto.authz.error.no.privs", std::string("Billing.Charge")),
    AuthzMessage("zeto.authz.error.no.user"),
};
// Each entry holds a message id, its rendered text and its arguments. "Billing.Charge" therefore
// appears twice in the second entry, once inside the text and once as the argument.
const std::vector<TestSupport::MessageTexts> kTexts = {
    {"zeto.authz.error.unauthorized", "Unauthorized", {}},
    {"zeto.authz.error.no.privs",
     "The following (Billing.Charge) privileges are insufficient to user",
     {"Billing.Charge"}},
    {"zeto.authz.error.no.user", "No username in authn data", {}},
};

// The two instantiations differ only in the error they build; each reply is
// an error result with no output, the final progress and no continuation.
TEST(GenErrorTest, RepliesWithTheErrorAndItsMessagesInOrder) {
  TestSupport::ResultCatcher catcher;
  const struct {
    const char* name;
    std::function<void()> job;
    const char* valueName;
    int64_t errorType;
    std::vector<TestSupport::MessageTexts> messages;
  } cases[] = {
      {"unauthorized", GenError<Errors::Unauthorized>{catcher.Callback(), kMessages},
       "com.brenex.zeto.std.errors.unauthorized", 21, kTexts},
      {"operation not found", GenError<Errors::OperationNotFound>{catcher.Callback(), kMessages},
       "com.brenex.zeto.std.errors.operation_not_found", 13, kTexts},
      {"unauthorized, no messages",
       GenError<Errors::Unauthorized>{catcher.Callback(), {}},
       "com.brenex.zeto.std.errors.unauthorized",
       21,
       {}},
  };
  EXPECT_TRUE(catcher.Replies().empty()) << "nothing is sent before the job runs";
  // The jobs run in table order, which is what lets the loop below pair replies[i] with cases[i].
  for (const auto& c : cases) c.job();

  const std::vector<TestSupport::Reply> replies = catcher.Replies();
  // This has to stop the test on a mismatch, because the loop runs over the replies and indexes
  // cases with the same i. A new case needs this count raised too.
  ASSERT_EQ(3u, replies.size());
  for (std::size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const TestSupport::Reply& reply = replies[i];
    ASSERT_TRUE(reply.result);
    EXPECT_TRUE(reply.result->IsError());
    EXPECT_EQ(nullptr, reply.result->GetOutput());
    ASSERT_TRUE(reply.result->GetError());
    EXPECT_EQ(cases[i].valueName, reply.result->GetError()->GetName());
    EXPECT_EQ(cases[i].errorType, TestSupport::ErrorType(reply.result->GetError()));
    EXPECT_EQ(cases[i].messages, TestSupport::ErrorMessages(reply.result->GetError()));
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
    // A local list, so that clearing it and leaving the block would show up in the replies if the
    // job had kept only a reference to it.
    std::list<Zeto::BaseMessage> messages = kMessages;
    GenError<Errors::Unauthorized> original{catcher.Callback(), messages};
    copy = original;
    messages.clear();
  }
  // The second run would arrive without messages if the first one moved them out of the job, so
  // both replies are compared with the full kTexts.
  copy();
  copy();
  const auto replies = catcher.Replies();
  ASSERT_EQ(2u, replies.size());
  ASSERT_TRUE(replies[0].result && replies[1].result);
  EXPECT_EQ(kTexts, TestSupport::ErrorMessages(replies[0].result->GetError()));
  EXPECT_EQ(kTexts, TestSupport::ErrorMessages(replies[1].result->GetError()));
  EXPECT_NE(replies[0].result, replies[1].result) << "each run builds a new result";
}

}  // namespace
