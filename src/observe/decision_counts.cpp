// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_counts.h"

namespace Zeto {
namespace Authz {
namespace Observe {

// Answers questions about a snapshot by searching its lists from front to back, without changing
// them. A combination that has no entry counts as 0, which fits with Snapshot leaving zero counts
// out.
std::uint64_t DecisionCounts::Total(DecisionOutcome outcome) const {
  std::uint64_t total = 0;
  for (const DecisionCount& count : decisions) {
    if (count.outcome == outcome) total += count.count;
  }
  return total;
}

std::uint64_t DecisionCounts::Count(DecisionFilter filter, std::string_view operation,
                                    DecisionOutcome outcome, bool enforced) const {
  for (const DecisionCount& count : decisions) {
    if (count.filter == filter && count.operation == operation && count.outcome == outcome &&
        count.enforced == enforced) {
      // Returns the first match rather than a sum, so it relies on one entry per combination.
      return count.count;
    }
  }
  return 0;
}

std::uint64_t DecisionCounts::Differences(std::string_view operation, bool newlyRefused) const {
  for (const CandidateDifferenceCount& count : candidateDifferences) {
    if (count.operation == operation && count.newlyRefused == newlyRefused) return count.count;
  }
  return 0;
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
