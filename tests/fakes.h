// SPDX-License-Identifier: Apache-2.0
// Fakes for what the code under test talks to, shared by the test programs:
//   JobQueue         an executor that keeps jobs until the test runs them;
//   NextProvider     the provider behind a filter: records each call, answers "done";
//   FakeChecker      a privilege checker that answers every check with a set verdict;
//   RecordingLogger  a logger that keeps its lines as "<level>:<text>" (TextsAt
//                    picks the texts of one level);
//   ResultCatcher    result callbacks that keep every reply they get;
//   ActivationFor    an activation for a user, or one without authentication data.
// Each may be used from several threads at once.
#ifndef AUTHZ_TESTS_FAKES_H_
#define AUTHZ_TESTS_FAKES_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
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
#include "framework/data_value.h"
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

// One call as it reached the NextProvider, with the thread it came on.
struct ForwardedCall {
  std::shared_ptr<const Zeto::Core::MethodIdentifier> method;
  std::shared_ptr<const Zeto::Data::DataValue> input;
  std::shared_ptr<Zeto::Core::AsyncActivation> activation;
  Zeto::Core::AsyncApiResultCb resultCb;
  std::thread::id thread;
};

// The service behind a filter: records each call and answers it at once,
// through the call's own callback, with the output "done", the final
// progress {0, 1, 1} and no continuation.
class NextProvider : public Zeto::Core::AsyncApiProvider {
 public:
  std::string ToString() const override { return "NextProvider"; }
  void Invoke(const std::shared_ptr<const Zeto::Core::MethodIdentifier>& method,
              const std::shared_ptr<const Zeto::Data::DataValue>& input,
              const std::shared_ptr<Zeto::Core::AsyncActivation>& activation,
              const Zeto::Core::AsyncApiResultCb& resultCb) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(
          ForwardedCall{method, input, activation, resultCb, std::this_thread::get_id()});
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

// A privilege checker that records every check and answers it at once with
// the verdict last given to Answer (authorized until then).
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

// The texts of the lines of `level` among `lines` ("<level>:<text>", as a
// RecordingLogger keeps them), without their level.
inline std::vector<std::string> TextsAt(const std::vector<std::string>& lines, int level) {
  const std::string prefix = std::to_string(level) + ":";
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) texts.push_back(line.substr(prefix.size()));
  }
  return texts;
}

// One reply as a result callback received it.
struct Reply {
  std::shared_ptr<const Zeto::Core::MethodResult> result;
  Zeto::Progress progress;
  bool continuationEmpty;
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

// An activation whose authentication data names `user` (which may be
// empty); for null, an activation without authentication data.
inline std::shared_ptr<Zeto::Core::AsyncActivation> ActivationFor(const char* user) {
  auto activation = std::make_shared<Zeto::Core::AsyncActivation>();
  if (user != nullptr) {
    activation->authnData = std::make_shared<const Zeto::Core::AuthenticationData>(
        Zeto::Core::AuthenticationData{user, "basic"});
  }
  return activation;
}

}  // namespace TestSupport
#endif  // AUTHZ_TESTS_FAKES_H_
