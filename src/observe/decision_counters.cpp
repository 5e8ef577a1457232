// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_counters.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace Zeto {
namespace Authz {
namespace Observe {
namespace {

// Counts decisions per operation in atomic counters that are spread over stripes, so that threads
// counting at once seldom touch the same memory. The constructor fixes the operation rows, the
// hash table that finds them and the number of counters, which lets OnDecision work without a lock
// once its thread has a number. A record goes through RowOf to a row, through DecisionSlot to a
// slot, and through Add to the calling thread's stripe. Snapshot adds the stripes together again
// and leaves out counts of zero.
constexpr std::size_t kFilters = 2;
constexpr std::size_t kOutcomes = 7;
// 2 filters * 7 outcomes * 2 enforced states give slots 0 to 27; the two candidate slots follow as
// 28 and 29, so a row has 30 slots.
constexpr std::size_t kDecisionSlots = kFilters * kOutcomes * 2;
constexpr std::size_t kNewlyRefusedSlot = kDecisionSlots;
constexpr std::size_t kNewlyAllowedSlot = kDecisionSlots + 1;
constexpr std::size_t kSlotsPerRow = kDecisionSlots + 2;
constexpr std::size_t kCountsPerLine = 8;
constexpr std::size_t kMaxStripes = 1024;

// Filter 1, outcome 3, not enforced gives (1 * 7 + 3) * 2 + 1 = 21. Arguments out of range would
// land in another counter's slot, so OnDecision checks them first.
constexpr std::size_t DecisionSlot(std::size_t filter, std::size_t outcome, bool enforced) {
  return (filter * kOutcomes + outcome) * 2 + (enforced ? 0 : 1);
}

// A quick hash of an operation identifier, eight bytes at a time. Lookups
// compare the whole text, so a collision only costs a probe.
std::size_t QuickHash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // The length goes into the seed because the tail is padded with zero bytes below; without it,
  // "a" and "a" followed by a NUL would hash alike.
  std::uint64_t hash = (text.size() + 1) * kMultiplier;
  std::size_t position = 0;
  for (; position + 8 <= text.size(); position += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + position, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  if (position < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + position, text.size() - position);
    hash = (hash ^ word) * kMultiplier;
  }
  // The table index uses only the low bits, so the high bits are folded into them.
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// Both 0 and 1 give 1, and 5 gives 8. A power of two lets callers replace a modulo by a mask of
// size minus one.
std::size_t RoundUpToPowerOfTwo(std::size_t n) {
  std::size_t power = 1;
  while (power < n) power <<= 1;
  return power;
}

// The numbers of the threads that count: each thread takes the smallest
// free number on its first count and gives it back when it exits, so the
// threads alive at one time have distinct numbers 0, 1, 2, ... and get
// stripes of their own as long as there are no more of them than stripes.
// Taken and given back only at a thread's first count and at its exit.
class ThreadNumbers {
 public:
  std::size_t Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto free = std::find(used_.begin(), used_.end(), false);
    if (free != used_.end()) {
      *free = true;
      return static_cast<std::size_t>(free - used_.begin());
    }
    used_.push_back(true);
    return used_.size() - 1;
  }
  void Give(std::size_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number < used_.size()) used_[number] = false;
  }

 private:
  std::mutex mutex_;
  std::vector<bool> used_;
};

ThreadNumbers& TheThreadNumbers() {
  // Never destroyed: threads may exit after the process's statics are gone.
  static ThreadNumbers* const numbers = new ThreadNumbers();
  return *numbers;
}

struct ThreadNumber {
  ThreadNumber() : value(TheThreadNumbers().Take()) {}
  ~ThreadNumber() { TheThreadNumbers().Give(value); }
  const std::size_t value;
};

// The thread_local is built on a thread's first call, which takes the mutex; later calls on that
// thread just read the value.
std::size_t ThisThreadNumber() {
  thread_local const ThreadNumber number;
  return number.value;
}

}  // namespace

// Rows follow the first appearance of each name: {"a", "b", "a"} gives a row 0, b row 1 and the
// catch-all row 2. The catch-all must stay last, since RowOf returns the last row for an unknown
// name.
DecisionCounters::DecisionCounters(std::vector<std::string> operations, unsigned stripes) {
  std::set<std::string> seen;
  for (std::string& operation : operations) {
    if (seen.insert(operation).second) operations_.push_back(std::move(operation));
  }
  operations_.push_back(kOtherOperation);
  const std::size_t named = operations_.size() - 1;

  // At least twice as many slots as names keeps empty slots in the table, and an empty slot is
  // what ends a probe. 3 names give 8 slots; no names still give 2.
  const std::size_t tableSize = RoundUpToPowerOfTwo(std::max<std::size_t>(2, 2 * named));
  table_.assign(tableSize, 0);
  tableMask_ = tableSize - 1;
  for (std::size_t row = 0; row < named; ++row) {
    std::size_t slot = QuickHash(operations_[row]) & tableMask_;
    while (table_[slot] != 0) slot = (slot + 1) & tableMask_;
    // The row is stored plus one because 0 marks an empty slot.
    table_[slot] = static_cast<std::uint32_t>(row + 1);
  }

  // hardware_concurrency may return 0, hence the floor of 1. The cap is itself a power of two, so
  // rounding up cannot pass it; 6 becomes 8 stripes.
  std::size_t wanted = stripes != 0 ? stripes : std::thread::hardware_concurrency();
  wanted = std::min(std::max<std::size_t>(wanted, 1), kMaxStripes);
  const std::size_t stripeCount = RoundUpToPowerOfTwo(wanted);
  stripeMask_ = stripeCount - 1;
  // Rounds up to whole lines, so no two stripes share one: 3 rows need 90 counters, and (90 + 7) /
  // 8 = 12 lines.
  linesPerStripe_ = (operations_.size() * kSlotsPerRow + kCountsPerLine - 1) / kCountsPerLine;
  lines_.reset(new Line[stripeCount * linesPerStripe_]());
}

DecisionCounters::~DecisionCounters() = default;

// An operation may be listed in several packages or again as anonymous; the constructor drops the
// repeats.
std::shared_ptr<DecisionCounters> DecisionCounters::ForModel(const AuthzInfo& model,
                                                             unsigned stripes) {
  std::vector<std::string> operations;
  for (const Package& package : model.packages) {
    for (const auto& method : package.methods) operations.push_back(method.first);
  }
  for (const std::string& operation : model.authnSchemas.anonymousOperations) {
    operations.push_back(operation);
  }
  return std::make_shared<DecisionCounters>(std::move(operations), stripes);
}

std::size_t DecisionCounters::RowOf(std::string_view operation) const {
  std::size_t slot = QuickHash(operation) & tableMask_;
  // Probing must step exactly as the constructor did when it filled the table. Reaching an empty
  // slot proves that the name was not entered.
  while (const std::uint32_t entry = table_[slot]) {
    if (operations_[entry - 1] == operation) return entry - 1;
    slot = (slot + 1) & tableMask_;
  }
  return operations_.size() - 1;
}

void DecisionCounters::Add(std::size_t row, std::size_t slot) {
  const std::size_t index = row * kSlotsPerRow + slot;
  // Thread numbers wrap at the stripe count: with 8 stripes, thread 9 shares stripe 1 with thread
  // 1. The atomic add keeps both counts, and relaxed order is enough because no other data depends
  // on them.
  Line* stripe = &lines_[(ThisThreadNumber() & stripeMask_) * linesPerStripe_];
  stripe[index / kCountsPerLine].counts[index % kCountsPerLine].fetch_add(
      1, std::memory_order_relaxed);
}

void DecisionCounters::OnDecision(const DecisionRecord& record) {
  const auto filter = static_cast<std::size_t>(record.filter);
  const auto outcome = static_cast<std::size_t>(record.outcome);
  // Enum values outside the known ranges would index past the row's slots, so such a record is not
  // counted at all.
  if (filter >= kFilters || outcome >= kOutcomes) return;
  const std::size_t row = RowOf(record.operation);
  Add(row, DecisionSlot(filter, outcome, record.enforced));
  // This comes on top of the decision count above. The direction follows from the outcome in
  // force: if that one forwards, the candidate counts as newly refusing.
  if (record.candidate != nullptr) {
    Add(row, IsForwarding(record.outcome) ? kNewlyRefusedSlot : kNewlyAllowedSlot);
  }
}

DecisionCounts DecisionCounters::Snapshot() const {
  std::vector<std::uint64_t> sums(operations_.size() * kSlotsPerRow, 0);
  // The mask is the stripe count minus one, hence <=. Threads may go on counting meanwhile, so the
  // sums need not belong to one single instant.
  for (std::size_t stripe = 0; stripe <= stripeMask_; ++stripe) {
    const Line* lines = &lines_[stripe * linesPerStripe_];
    for (std::size_t index = 0; index < sums.size(); ++index) {
      sums[index] += lines[index / kCountsPerLine].counts[index % kCountsPerLine].load(
          std::memory_order_relaxed);
    }
  }

  DecisionCounts counts;
  for (std::size_t row = 0; row < operations_.size(); ++row) {
    const std::uint64_t* rowSums = &sums[row * kSlotsPerRow];
    for (std::size_t filter = 0; filter < kFilters; ++filter) {
      for (std::size_t outcome = 0; outcome < kOutcomes; ++outcome) {
        // Enforced counts come before the others, within outcome, filter and row, which gives the
        // list a fixed order.
        for (const bool enforced : {true, false}) {
          const std::uint64_t count = rowSums[DecisionSlot(filter, outcome, enforced)];
          if (count == 0) continue;
          counts.decisions.push_back(
              DecisionCount{static_cast<DecisionFilter>(filter), operations_[row],
                            static_cast<DecisionOutcome>(outcome), enforced, count});
        }
      }
    }
    for (const bool newlyRefused : {true, false}) {
      const std::uint64_t count = rowSums[newlyRefused ? kNewlyRefusedSlot : kNewlyAllowedSlot];
      if (count == 0) continue;
      counts.candidateDifferences.push_back(
          CandidateDifferenceCount{operations_[row], newlyRefused, count});
    }
  }
  return counts;
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
