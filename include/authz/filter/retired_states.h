// SPDX-License-Identifier: Apache-2.0
// RetiredStates keeps replaced serving states until no call holds them any
// more, so that the thread that calls Release frees them, not the call that
// happened to answer last. Freeing a state with a large privilege map takes
// a good part of a load's time; a service that reloads such documents hands
// each replaced state here and calls Release on its reloading thread (after
// each reload, or on a timer), so that no calling thread ever pays for it.
//
//   std::shared_ptr<const ServingState> before = servingState->Current();
//   if (Filter::ReloadPrivileges(*servingState, grants, level, messages)) {
//     retired.Retire(std::move(before));
//   }
//   retired.Release();
//
// A state given here is freed by the first Release after the last call that
// took it has answered (a state still current is kept until it is replaced
// and unused). Any number of threads may use one RetiredStates.
#ifndef AUTHZ_FILTER_RETIRED_STATES_H_
#define AUTHZ_FILTER_RETIRED_STATES_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "authz/export.h"
#include "authz/filter/serving_state.h"

namespace Zeto {
namespace Authz {
namespace Filter {

class AUTHZ_EXPORT RetiredStates {
 public:
  RetiredStates() = default;
  // Frees, on this thread, whatever is still kept.
  ~RetiredStates();
  RetiredStates(const RetiredStates&) = delete;
  RetiredStates& operator=(const RetiredStates&) = delete;

  // Keeps `state` (ignored when null) until a Release finds it unused.
  void Retire(std::shared_ptr<const ServingState> state);

  // Frees, on the calling thread, every kept state that nothing else holds;
  // returns how many are still kept because a call (or a publication) holds
  // them.
  std::size_t Release();

  // How many states are kept.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const ServingState>> kept_;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_RETIRED_STATES_H_
