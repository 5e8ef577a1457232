// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/retired_states.h"

#include <utility>

namespace Zeto {
namespace Authz {
namespace Filter {

RetiredStates::~RetiredStates() = default;

void RetiredStates::Retire(std::shared_ptr<const ServingState> state) {
  if (!state) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  kept_.push_back(std::move(state));
}

std::size_t RetiredStates::Release() {
  std::vector<std::shared_ptr<const ServingState>> unused;
  std::size_t stillHeld = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<const ServingState>> held;
    for (std::shared_ptr<const ServingState>& state : kept_) {
      // A replaced state is reachable only through what already holds it: a
      // publication hands every thread its owner of the new state. So when
      // this is its only owner, no call can take it again and it is safe to
      // free here.
      if (state.use_count() == 1) {
        unused.push_back(std::move(state));
      } else {
        held.push_back(std::move(state));
      }
    }
    kept_ = std::move(held);
    stillHeld = kept_.size();
  }
  unused.clear();  // the states are freed here, outside the lock
  return stillHeld;
}

std::size_t RetiredStates::size() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return kept_.size();
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
