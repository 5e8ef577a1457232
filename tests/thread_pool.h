// SPDX-License-Identifier: Apache-2.0
// A thread pool for the concurrency tests: an executor whose jobs run on a
// fixed set of worker threads, held back until released when asked to.
#ifndef AUTHZ_TESTS_THREAD_POOL_H_
#define AUTHZ_TESTS_THREAD_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "authz/filter/executor.h"

namespace TestSupport {

// Runs jobs on a fixed set of worker threads. While held, jobs only queue.
class ThreadPool {
 public:
  ThreadPool(int threads, bool held) : held_(held) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~ThreadPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      held_ = false;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  Zeto::Authz::Filter::Executor Executor() {
    return [this](std::function<void()> job) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
      }
      changed_.notify_one();
    };
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  std::size_t Queued() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
  }
  // Waits until no job is queued or running.
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || (!held_ && !jobs_.empty()); });
      if (jobs_.empty()) return;  // stopping
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
      lock.unlock();
      job();          // a job may queue further jobs
      job = nullptr;  // what the job holds goes before the pool counts it done
      lock.lock();
      --running_;
      if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  int running_ = 0;
  bool held_;
  bool stopping_ = false;
};

}  // namespace TestSupport
#endif  // AUTHZ_TESTS_THREAD_POOL_H_
