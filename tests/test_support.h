// SPDX-License-Identifier: Apache-2.0
// Fakes for the edges of a provider under test, shared by the test programs:
//   JobQueue           an executor that keeps jobs until the test runs them;
//   RecordingProvider  a next provider that records the calls reaching it;
//   RecordingLogger    a logger that keeps its lines as "<level>:<text>";
//   ResultCatcher      a result callback that keeps every reply it gets;
//   ErrorMessages      an error value's "messages" field as plain texts.
// Each may be used from several threads at once.
#ifndef AUTHZ_TESTS_TEST_SUPPORT_H_
#define AUTHZ_TESTS_TEST_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"
#include "framework/method_result.h"
#include "framework/primitive_values.h"
#include "framework/progress.h"

namespace TestSupport {

// Keeps every job handed to Executor() until RunOne or RunAll runs it.
class JobQueue {
 public:
  std::function<void(std::function<void()>)> Executor() {
    return [this](std::function<void()> job) {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    };
  }
  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
  }
  // Runs the oldest job; false when there is none.
  bool RunOne() {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return false;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    return true;
  }
  // Runs jobs, also those that jobs add, until none is left.
  void RunAll() {
    while (RunOne()) {
    }
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
};

// One call as it reached a provider.
struct RecordedCall {
  std::shared_ptr<const Zeto::Core::MethodIdentifier> method;
  std::shared_ptr<const Zeto::Data::DataValue> input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  Zeto::Core::AsyncApiResultCb resultCb;
};

// The provider behind the one under test: records each call and does not
// answer it (the test may answer through the recorded callback).
class RecordingProvider : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "RecordingProvider"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>& method,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(RecordedCall{method, input, activation, resultCb});
  }
  std::vector<RecordedCall> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
};

// Keeps every line written at `minimumLevel` or above as "<level>:<text>",
// in the order the records were released.
class RecordingLogger : public Zeto::Log::Logger {
 public:
  explicit RecordingLogger(int minimumLevel = 0) : minimumLevel_(minimumLevel) {}

  std::unique_ptr<Zeto::Log::LogRecord> GetRecord(int level) override {
    if (level < minimumLevel_) return nullptr;
    return std::unique_ptr<Zeto::Log::LogRecord>(new Record(*this, level));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  class Record : public Zeto::Log::LogRecord {
   public:
    Record(RecordingLogger& owner, int level) : owner_(owner) { stream_ << level << ':'; }
    ~Record() override {
      std::lock_guard<std::mutex> lock(owner_.mutex_);
      owner_.lines_.push_back(stream_.str());
    }
    std::ostream& GetStream() override { return stream_; }

   private:
    RecordingLogger& owner_;
    std::ostringstream stream_;
  };

  const int minimumLevel_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// One reply as a result callback received it.
struct Reply {
  std::shared_ptr<const Zeto::Core::MethodResult> result;
  Zeto::Progress progress;
  bool continuationEmpty;

  // The error value's name ("" when there is no error).
  std::string ErrorName() const {
    return result && result->GetError() ? result->GetError()->GetName() : std::string();
  }
  // The error's "error_type" number, or -1 when absent.
  int64_t ErrorType() const {
    if (!result || !result->GetError()) return -1;
    const auto type = std::dynamic_pointer_cast<const Zeto::Data::IntegerValue>(
        result->GetError()->GetField("error_type"));
    return type ? type->GetValue() : -1;
  }
  // The ids of the error's "messages", in order; empty when there are none.
  std::vector<std::string> MessageIds() const {
    std::vector<std::string> ids;
    if (!result || !result->GetError()) return ids;
    const auto list = std::dynamic_pointer_cast<const Zeto::Data::ListValue>(
        result->GetError()->GetField("messages"));
    if (!list) return ids;
    for (const auto& element : list->GetElements()) {
      const auto message = std::dynamic_pointer_cast<const Zeto::Data::StructValue>(element);
      const auto id =
          message
              ? std::dynamic_pointer_cast<const Zeto::Data::StringValue>(message->GetField("id"))
              : nullptr;
      ids.push_back(id ? id->GetValue() : std::string("<not a message>"));
    }
    return ids;
  }
};

// Hands out result callbacks that keep every reply here.
class ResultCatcher {
 public:
  Zeto::Core::AsyncApiResultCb Callback() {
    return [this](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
                  const Zeto::Progress& progress,
                  const Zeto::Core::AsyncApiResultCb::Continuation& continuation) {
      std::lock_guard<std::mutex> lock(mutex_);
      replies_.push_back(Reply{result, progress, !continuation});
    };
  }
  std::vector<Reply> Replies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Reply> replies_;
};

// An activation whose caller is `user`, or an unauthenticated one for "".
inline std::shared_ptr<Zeto::Core::AsyncActivation> Activation(const std::string& user) {
  auto activation = std::make_shared<Zeto::Core::AsyncActivation>();
  if (!user.empty()) {
    activation->authnData = std::make_shared<const Zeto::Core::AuthenticationData>(
        Zeto::Core::AuthenticationData{user, "test-scheme"});
  }
  return activation;
}

// One message structure of an error's "messages" list, as texts.
struct MessageTexts {
  std::string id;
  std::string defaultMessage;
  std::vector<std::string> args;
  bool operator==(const MessageTexts& other) const {
    return id == other.id && defaultMessage == other.defaultMessage && args == other.args;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MessageTexts& message) {
  out << "{" << message.id << ", \"" << message.defaultMessage << "\", [";
  for (const std::string& arg : message.args) out << arg << ";";
  return out << "]}";
}

// The text of the string field `name`, or "<missing name>".
inline std::string StringField(const Zeto::Data::CompoundValue& value, const std::string& name) {
  const auto field = std::dynamic_pointer_cast<const Zeto::Data::StringValue>(value.GetField(name));
  return field ? field->GetValue() : "<missing " + name + ">";
}

// The "messages" field of `error` as texts. Whatever is not a list of
// message structures (with a list of strings as "args") shows as a marker
// entry, so that it never compares equal to the expected texts.
inline std::vector<MessageTexts> ErrorMessages(
    const std::shared_ptr<const Zeto::Data::ErrorValue>& error) {
  std::vector<MessageTexts> texts;
  const auto list = std::dynamic_pointer_cast<const Zeto::Data::ListValue>(
      error ? error->GetField("messages") : nullptr);
  if (!list) return {MessageTexts{"<\"messages\" is not a list>", "", {}}};
  for (const auto& element : list->GetElements()) {
    const auto message = std::dynamic_pointer_cast<const Zeto::Data::StructValue>(element);
    if (!message || message->GetName() != "com.brenex.zeto.std.localizable_message") {
      texts.push_back(MessageTexts{"<not a message structure>", "", {}});
      continue;
    }
    MessageTexts text{StringField(*message, "id"), StringField(*message, "default_message"), {}};
    const auto args =
        std::dynamic_pointer_cast<const Zeto::Data::ListValueString>(message->GetField("args"));
    text.args = args ? args->GetElements()
                     : std::vector<std::string>{"<\"args\" is not a list of strings>"};
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace TestSupport
#endif  // AUTHZ_TESTS_TEST_SUPPORT_H_
