// Fakes at the edges of the authorization filter: an executor that queues
// its jobs, a next provider and a checker that record what reaches them, a
// logger that keeps its lines, and a result callback that keeps its replies.
// All of them may be used from several threads.
#ifndef AUTHZ_TESTS_FILTER_FAKES_H_
#define AUTHZ_TESTS_FILTER_FAKES_H_

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "authz/filter/executor.h"
#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker.h"
#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/logger.h"
#include "framework/method_result.h"
#include "framework/primitive_values.h"

namespace FilterFakes {

// Keeps every job until the test runs it.
class JobQueue {
 public:
  Zeto::Authz::Filter::Executor Executor() {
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
  // Runs jobs, including those that jobs add, until none is left.
  void RunAll() {
    while (RunOne()) {
    }
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
};

// What reached the next provider.
struct ForwardedCall {
  std::shared_ptr<const Zeto::Core::MethodIdentifier> method;
  std::shared_ptr<const Zeto::Data::DataValue> input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  std::thread::id thread;
};

// The service behind the filter: records each call and answers it with the
// output "done".
class RecordingProvider : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "RecordingProvider"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>& method,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(ForwardedCall{method, input, activation, std::this_thread::get_id()});
    }
    resultCb(Zeto::Core::MethodResult::GetOutputInstance(
                 Zeto::Data::StringValue::GetInstance("done")),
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

// Keeps every line written at `minimumLevel` or above as "<level>:<text>".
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

// The replies one call received.
struct Reply {
  std::shared_ptr<const Zeto::Core::MethodResult> result;
  Zeto::Progress progress{-1, -1, -1};
  bool continuationEmpty = false;
  int count = 0;
};

// A result callback that stores into `reply`.
inline Zeto::Core::AsyncApiResultCb Recorder(const std::shared_ptr<Reply>& reply) {
  return [reply](const std::shared_ptr<const Zeto::Core::MethodResult>& result,
                 const Zeto::Progress& progress,
                 const Zeto::Core::AsyncApiResultCb::Continuation& continuation) {
    reply->result = result;
    reply->progress = progress;
    reply->continuationEmpty = !continuation;
    ++reply->count;
  };
}

// An activation for `user`; no authentication data at all when `user` is null.
inline std::shared_ptr<Zeto::Core::AsyncActivation> ActivationFor(const char* user) {
  auto activation = std::make_shared<Zeto::Core::AsyncActivation>();
  if (user != nullptr) {
    activation->authnData =
        std::make_shared<const Zeto::Core::AuthenticationData>(
            Zeto::Core::AuthenticationData{user, "basic"});
  }
  return activation;
}

// The name of the error value of an error result; empty for anything else.
inline std::string ErrorName(const std::shared_ptr<const Zeto::Core::MethodResult>& result) {
  if (!result || !result->IsError() || !result->GetError()) return std::string();
  return result->GetError()->GetName();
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

inline std::string StringField(const Zeto::Data::CompoundValue& value, const std::string& name) {
  const auto field = std::dynamic_pointer_cast<const Zeto::Data::StringValue>(value.GetField(name));
  return field ? field->GetValue() : std::string("<missing>");
}

// The messages of an error result's error value.
inline std::vector<MessageTexts> Messages(
    const std::shared_ptr<const Zeto::Core::MethodResult>& result) {
  std::vector<MessageTexts> texts;
  if (!result || !result->GetError()) return texts;
  const auto list =
      std::dynamic_pointer_cast<const Zeto::Data::ListValue>(result->GetError()->GetField("messages"));
  if (!list) return texts;
  for (const auto& element : list->GetElements()) {
    const auto message = std::dynamic_pointer_cast<const Zeto::Data::StructValue>(element);
    if (!message) {
      texts.push_back(MessageTexts{"<not a structure>", "", {}});
      continue;
    }
    MessageTexts text{StringField(*message, "id"), StringField(*message, "default_message"), {}};
    if (const auto args = std::dynamic_pointer_cast<const Zeto::Data::ListValueString>(
            message->GetField("args"))) {
      text.args = args->GetElements();
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace FilterFakes
#endif  // AUTHZ_TESTS_FILTER_FAKES_H_
