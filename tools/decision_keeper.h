// SPDX-License-Identifier: Apache-2.0
// DecisionKeeper is the tool's decision observer: it keeps, for the call
// being decided, each filter's decision record as the library's JSON gives
// it, and whether a candidate state decided otherwise (which way, how, and
// what it found missing). Clear it before each call.
#ifndef TOOLS_DECISION_KEEPER_H_
#define TOOLS_DECISION_KEEPER_H_

#include <string>
#include <vector>

#include "authz/observe/decision_observer.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Tool {

struct KeptDecision {
  std::string json;  // the record as one JSON object
  Observe::DecisionOutcome outcome = Observe::DecisionOutcome::Allowed;
  bool candidateDiffers = false;
  Observe::DecisionOutcome candidateOutcome = Observe::DecisionOutcome::Allowed;
  std::string candidateReasonId;
  std::vector<std::string> candidateMissing;  // "P,Q on OBJECT (path P)" or "(operation)"
};

class DecisionKeeper : public Observe::DecisionObserver {
 public:
  // Zeto::Authz::Observe::DecisionObserver
  void OnDecision(const Observe::DecisionRecord& record) override;

  const std::vector<KeptDecision>& Decisions() const { return decisions_; }
  void Clear() { decisions_.clear(); }

 private:
  std::vector<KeptDecision> decisions_;
};

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_DECISION_KEEPER_H_
