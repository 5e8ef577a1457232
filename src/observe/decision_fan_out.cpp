// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_fan_out.h"

namespace Zeto {
namespace Authz {
namespace Observe {

// Hands each decision record to several observers in turn, on the calling thread and in the order
// given at construction. Null observers are dropped here, so OnDecision can call through each
// pointer unchecked.
DecisionFanOut::DecisionFanOut(std::vector<std::shared_ptr<DecisionObserver>> observers) {
  for (std::shared_ptr<DecisionObserver>& observer : observers) {
    if (!observer) continue;
    // Asked before the move below empties the pointer.
    wantsElapsedTime_ = wantsElapsedTime_ || observer->WantsElapsedTime();
    observers_.push_back(std::move(observer));
  }
}

void DecisionFanOut::OnDecision(const DecisionRecord& record) {
  for (const std::shared_ptr<DecisionObserver>& observer : observers_) {
    observer->OnDecision(record);
  }
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
