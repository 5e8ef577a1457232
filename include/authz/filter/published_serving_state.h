// SPDX-License-Identifier: Apache-2.0
// PublishedServingState holds the ServingState that filters decide calls
// against, and lets a service replace it while calls run. Each call takes the
// current state once, when it starts, and is decided entirely against it; it
// keeps that state alive until it has been answered.
//
// Publish returns once no thread holds the previous state on the filters'
// behalf: from then on only the calls still in flight keep it, and it is
// freed when the last of them ends (on the thread that ends it). The library
// starts no thread for this; publishing runs on the caller's thread.
//
// Any number of threads may read the state while one or more publish.
#ifndef AUTHZ_FILTER_PUBLISHED_SERVING_STATE_H_
#define AUTHZ_FILTER_PUBLISHED_SERVING_STATE_H_

#include <functional>
#include <memory>
#include <mutex>

#include "authz/export.h"
#include "authz/filter/serving_state.h"

namespace Zeto {
namespace Authz {
namespace Detail {
class FilterReporter;
class ThreadOwners;
}  // namespace Detail

namespace Filter {

class AsyncAuthzFilter;

class AUTHZ_EXPORT PublishedServingState {
 public:
  // Makes the new state from the current one (never null).
  using Derive = std::function<std::shared_ptr<const ServingState>(
      const std::shared_ptr<const ServingState>& current)>;

  // `initial` must not be null.
  explicit PublishedServingState(std::shared_ptr<const ServingState> initial);
  ~PublishedServingState();
  PublishedServingState(const PublishedServingState&) = delete;
  PublishedServingState& operator=(const PublishedServingState&) = delete;

  // Makes `state` the current state. A null state is refused: false, and
  // nothing changes.
  bool Publish(std::shared_ptr<const ServingState> state);
  // Publishes the state that `derive` makes from the current one, with no
  // other publication in between (a privilege reload and a metadata reload
  // that run at once both take effect). When `derive` gives null, nothing
  // changes and the result is false. `derive` runs under the lock that
  // publishers share: it must not publish, and it should only combine what
  // was loaded before.
  bool Publish(const Derive& derive);

  // The current state.
  std::shared_ptr<const ServingState> Current() const;
  // The current state, through this thread's owner of it: copies of the
  // pointer count on a control block that no other thread's calls touch.
  // This is what a filter takes for each call.
  std::shared_ptr<const ServingState> CurrentForThisThread() const;

 private:
  friend class AsyncAuthzFilter;
  friend class Detail::FilterReporter;  // takes a candidate state as a call takes its state
  // The current state and, in `model`, its model, each through an owner of
  // this thread's own: what a call's records hold of the model keeps the
  // model alive but not the checker, so that a checker that keeps records
  // makes no cycle.
  std::shared_ptr<const ServingState> currentForThisThread(
      std::shared_ptr<const AuthzInfo>& model) const;

  std::mutex publishMutex_;
  const std::unique_ptr<Detail::ThreadOwners> owners_;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_PUBLISHED_SERVING_STATE_H_
