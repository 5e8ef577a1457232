// SPDX-License-Identifier: Apache-2.0
// Fakes for the authorization filter's tests, next to the shared ones of
// test_support.h: a next provider that records on which thread each call
// reached it and answers it, a checker that answers with a given verdict,
// and readers of an error result's messages. All may be used from several
// threads.
#ifndef AUTHZ_TESTS_FILTER_FAKES_H_
#define AUTHZ_TESTS_FILTER_FAKES_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/method_result.h"
#include "framework/primitive_values.h"
#include "test_support.h"

namespace FilterFakes {

using TestSupport::JobQueue;
using TestSupport::RecordingLogger;
using TestSupport::Reply;
using TestSupport::ResultCatcher;

// What reached the next provider.
struct ForwardedCall {
  std::shared_ptr<const Zeto::Core::MethodIdentifier> method;
  std::shared_ptr<const Zeto::Data::DataValue> input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  std::thread::id thread;
};

// The service behind the filter: records each call with its thread and
// answers it with the output "done".
class AnsweringProvider : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "AnsweringProvider"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>& method,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(ForwardedCall{method, input, activation, std::this_thread::get_id()});
    }
    resultCb(
        Zeto::Core::MethodResult::GetOutputInstance(Zeto::Data::StringValue::GetInstance("done")),
        Zeto::Progress{0, 1, 1}, Zeto::Core::AsyncApiResultCb::Continuation());
  }
  std::vector<ForwardedCall> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ForwardedCall> calls_;
};

// A checker that answers every check with the verdict it was given.
class FakeChecker : public Zeto::Authz::PrivilegeChecker {
 public:
  struct Check {
    std::string user;
    std::shared_ptr<Zeto::Core::AsyncActivation> activation;
    std::vector<Zeto::Authz::MethodCollectionPrivilege> privileges;
  };

  void Answer(std::shared_ptr<const Zeto::Data::ErrorValue> error, FailedPrivileges failed) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(error);
    failed_ = std::move(failed);
  }
  void AsyncValidate(const std::string& user,
                     const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
                     const std::vector<Zeto::Authz::MethodCollectionPrivilege>& privileges,
                     const Completion& completion) const override {
    std::shared_ptr<const Zeto::Data::ErrorValue> error;
    FailedPrivileges failed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      checks_.push_back(Check{user, activation, privileges});
      error = error_;
      failed = failed_;
    }
    completion(error, failed);
  }
  std::vector<Check> Checks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return checks_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<Check> checks_;
  std::shared_ptr<const Zeto::Data::ErrorValue> error_;
  FailedPrivileges failed_;
};

// An activation for `user`; no authentication data at all when `user` is null.
inline std::shared_ptr<Zeto::Core::AsyncActivation> ActivationFor(const char* user) {
  auto activation = std::make_shared<Zeto::Core::AsyncActivation>();
  if (user != nullptr) {
    activation->authnData = std::make_shared<const Zeto::Core::AuthenticationData>(
        Zeto::Core::AuthenticationData{user, "basic"});
  }
  return activation;
}

using TestSupport::MessageTexts;

// The messages of an error result's error value; none for a success.
inline std::vector<MessageTexts> Messages(
    const std::shared_ptr<const Zeto::Core::MethodResult>& result) {
  if (!result || !result->GetError()) return {};
  return TestSupport::ErrorMessages(result->GetError());
}

// A result in one line: the output text of a success ("done" from the
// AnsweringProvider), else the error's name followed by each message as
// id(arguments).
inline std::string Describe(const std::shared_ptr<const Zeto::Core::MethodResult>& result) {
  if (!result) return "<no result>";
  if (!result->IsError()) {
    const auto output =
        std::dynamic_pointer_cast<const Zeto::Data::StringValue>(result->GetOutput());
    return output ? output->GetValue() : "<output>";
  }
  std::string text = Reply{result, {}, false}.ErrorName();
  for (const MessageTexts& message : Messages(result)) {
    text += " " + message.id + "(";
    for (const std::string& arg : message.args) text += arg;
    text += ")";
  }
  return text;
}

}  // namespace FilterFakes
#endif  // AUTHZ_TESTS_FILTER_FAKES_H_
