// SPDX-License-Identifier: Apache-2.0
// DecisionCounts is a snapshot of DecisionCounters: plain values, only the
// counts that are not zero, in a stable order (operations as the counters
// were given them, then "other"; filters, outcomes and verdicts in their
// declaration order).
#ifndef AUTHZ_OBSERVE_DECISION_COUNTS_H_
#define AUTHZ_OBSERVE_DECISION_COUNTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authz/export.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

struct DecisionCount {
  DecisionFilter filter = DecisionFilter::Authorization;
  std::string operation;
  DecisionOutcome outcome = DecisionOutcome::Allowed;
  bool enforced = true;  // false: refusals of dry-run mode, forwarded all the same
  std::uint64_t count = 0;
};

// Calls where a candidate state decided otherwise than the enforced one.
struct CandidateDifferenceCount {
  std::string operation;
  bool newlyRefused = false;  // true: enforced forwards, candidate refuses; false: the reverse
  std::uint64_t count = 0;
};

struct DecisionCounts {
  std::vector<DecisionCount> decisions;
  std::vector<CandidateDifferenceCount> candidateDifferences;

  // The decisions with `outcome`, over every filter, operation and verdict.
  AUTHZ_EXPORT std::uint64_t Total(DecisionOutcome outcome) const;
  // One series; 0 when it was never counted.
  AUTHZ_EXPORT std::uint64_t Count(DecisionFilter filter, std::string_view operation,
                                   DecisionOutcome outcome, bool enforced = true) const;
  AUTHZ_EXPORT std::uint64_t Differences(std::string_view operation, bool newlyRefused) const;
};

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_COUNTS_H_
