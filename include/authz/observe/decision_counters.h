// SPDX-License-Identifier: Apache-2.0
// DecisionCounters is a ready observer that counts decisions by filter,
// operation, outcome and verdict, and candidate differences by operation and
// direction. Only the operations it was made with get series of their own
// (the model's operations: the number of series stays bounded); every other
// operation is counted under kOtherOperation.
//
// Counting takes no lock and writes no cache line that another thread writes:
// each thread counts in a stripe of its own (threads share a stripe only when
// more of them are alive at once than there are stripes; a thread's number,
// which picks its stripe, is taken at its first count and given back when it
// exits), and Snapshot adds the stripes up.
// The counters are exact once the counting threads are done; a snapshot
// taken while calls run sees each count at some moment of the call.
#ifndef AUTHZ_OBSERVE_DECISION_COUNTERS_H_
#define AUTHZ_OBSERVE_DECISION_COUNTERS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authz/authz_info.h"
#include "authz/export.h"
#include "authz/observe/decision_counts.h"
#include "authz/observe/decision_observer.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

class AUTHZ_EXPORT DecisionCounters : public DecisionObserver {
 public:
  // The series name of every operation that was not given.
  static constexpr const char* kOtherOperation = "(other)";

  // Counts `operations` (duplicates are counted once) in `stripes` stripes,
  // rounded up to a power of two; 0 takes the number of hardware threads.
  explicit DecisionCounters(std::vector<std::string> operations, unsigned stripes = 0);
  // Counts the operations that `model` declares (every method of every
  // package) and its anonymous operations.
  static std::shared_ptr<DecisionCounters> ForModel(const AuthzInfo& model, unsigned stripes = 0);

  // Zeto::Authz::Observe::DecisionObserver
  void OnDecision(const DecisionRecord& record) override;
  bool WantsElapsedTime() const override { return false; }

  // The counts added up over every stripe.
  DecisionCounts Snapshot() const;

  DecisionCounters(const DecisionCounters&) = delete;
  DecisionCounters& operator=(const DecisionCounters&) = delete;
  ~DecisionCounters() override;

 private:
  struct alignas(64) Line {
    std::atomic<std::uint64_t> counts[8];
  };

  std::size_t RowOf(std::string_view operation) const;
  void Add(std::size_t row, std::size_t slot);

  std::vector<std::string> operations_;  // row i counts operations_[i]; the last row is "other"
  std::vector<std::uint32_t> table_;     // open addressing: row + 1, 0 for an empty slot
  std::size_t tableMask_ = 0;
  std::size_t stripeMask_ = 0;
  std::size_t linesPerStripe_ = 0;
  std::unique_ptr<Line[]> lines_;
};

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_COUNTERS_H_
