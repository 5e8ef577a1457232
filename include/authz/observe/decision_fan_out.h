// SPDX-License-Identifier: Apache-2.0
// DecisionFanOut hands every record to each of its observers in turn (the
// counters and a decision log, say). It wants the elapsed time when any of
// them does.
#ifndef AUTHZ_OBSERVE_DECISION_FAN_OUT_H_
#define AUTHZ_OBSERVE_DECISION_FAN_OUT_H_

#include <memory>
#include <utility>
#include <vector>

#include "authz/export.h"
#include "authz/observe/decision_observer.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

class AUTHZ_EXPORT DecisionFanOut : public DecisionObserver {
 public:
  // Null observers are left out.
  explicit DecisionFanOut(std::vector<std::shared_ptr<DecisionObserver>> observers);

  // Zeto::Authz::Observe::DecisionObserver
  void OnDecision(const DecisionRecord& record) override;
  bool WantsElapsedTime() const override { return wantsElapsedTime_; }

 private:
  std::vector<std::shared_ptr<DecisionObserver>> observers_;
  bool wantsElapsedTime_ = false;
};

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_FAN_OUT_H_
