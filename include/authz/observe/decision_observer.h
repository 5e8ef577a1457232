// SPDX-License-Identifier: Apache-2.0
// DecisionObserver receives every decision of the filters it is given to:
// exactly once per decision, on the thread that made it, before the call is
// forwarded or its refusal handed to the executor. Several threads may call
// it at once. It must not throw and should return quickly: it runs inside the
// call path. A filter without an observer does no observing work at all.
#ifndef AUTHZ_OBSERVE_DECISION_OBSERVER_H_
#define AUTHZ_OBSERVE_DECISION_OBSERVER_H_

#include "authz/export.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

class AUTHZ_EXPORT DecisionObserver {
 public:
  // `record` and what it refers to are valid only during this call.
  virtual void OnDecision(const DecisionRecord& record) = 0;
  // Whether records are to carry the time from Invoke to the decision; an
  // observer that never reads it saves the filter two clock readings per
  // call. Asked once, when a filter is made.
  virtual bool WantsElapsedTime() const { return true; }
  virtual ~DecisionObserver() = default;
};

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_OBSERVER_H_
