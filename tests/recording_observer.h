// SPDX-License-Identifier: Apache-2.0
// RecordingObserver keeps an owned copy of every decision record it is given
// (a record is only a view while the observer runs), with the thread that
// reported it. It may be called from several threads at once.
#ifndef AUTHZ_TESTS_RECORDING_OBSERVER_H_
#define AUTHZ_TESTS_RECORDING_OBSERVER_H_

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "authz/observe/decision_observer.h"
#include "authz/observe/decision_record.h"

namespace RecordingObserverFake {

using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionOutcome;

// A requirement as "privileges on object (source[ path])".
inline std::string Describe(const Zeto::Authz::AuthzInfo* model,
                            const Zeto::Authz::MethodCollectionPrivilege& requirement) {
  // Names "A" and "B" on obj-1 give "A,B on obj-1 (...)", with the source's name in the brackets
  // and the path after it if there is one. A null list and an empty one both give a text that
  // starts with " on ".
  std::string text;
  if (requirement.privileges) {
    for (const std::string& name : *requirement.privileges)
      text += (text.empty() ? "" : ",") + name;
  }
  const auto source = Zeto::Authz::Observe::SourceOf(model, requirement);
  text += " on " + requirement.objectId + " (" + Zeto::Authz::Observe::SourceName(source);
  if (!requirement.path.empty()) text += " " + requirement.path;
  return text + ")";
}

// A null vector and an empty one both give an empty result, so a caller that must tell them apart
// has to test the pointer itself.
inline std::vector<std::string> DescribeAll(
    const Zeto::Authz::AuthzInfo* model,
    const std::vector<Zeto::Authz::MethodCollectionPrivilege>* requirements) {
  std::vector<std::string> texts;
  if (requirements == nullptr) return texts;
  for (const auto& requirement : *requirements) texts.push_back(Describe(model, requirement));
  return texts;
}

// The has... flags record whether the pointer was set, which the described lists cannot show:
// hasMissing with an empty `missing` means an empty list was reported, not an absent one.
struct Kept {
  DecisionFilter filter;
  std::string operation;
  std::string user;
  DecisionOutcome outcome;
  bool enforced;
  std::string reasonId;
  bool hasRequirements;
  std::vector<std::string> requirements;
  bool hasMissing;
  std::vector<std::string> missing;
  std::chrono::nanoseconds elapsed;
  bool hasCandidate;
  // The candidate fields mean something only when hasCandidate is true; otherwise they keep the
  // fillers set in OnDecision, where the outcome reads Allowed. Check the flag first.
  DecisionOutcome candidateOutcome;
  std::string candidateReasonId;
  std::vector<std::string> candidateMissing;
  std::thread::id thread;
};

class RecordingObserver : public Zeto::Authz::Observe::DecisionObserver {
 public:
  explicit RecordingObserver(bool wantsTime = true) : wantsTime_(wantsTime) {}

  void OnDecision(const Zeto::Authz::Observe::DecisionRecord& record) override {
    // The values are matched to Kept's fields by position, so a field added or moved there needs
    // the same change here. The views are turned into strings and the requirements into text now,
    // while the record is still valid.
    Kept kept{record.filter,
              std::string(record.operation),
              std::string(record.user),
              record.outcome,
              record.enforced,
              std::string(record.reasonId),
              record.requirements != nullptr,
              DescribeAll(record.model, record.requirements),
              record.missing != nullptr,
              DescribeAll(record.model, record.missing),
              record.elapsed,
              record.candidate != nullptr,
              DecisionOutcome::Allowed,
              "",
              {},
              std::this_thread::get_id()};
    if (record.candidate != nullptr) {
      kept.candidateOutcome = record.candidate->outcome;
      kept.candidateReasonId = std::string(record.candidate->reasonId);
      kept.candidateMissing = DescribeAll(record.candidate->model, record.candidate->missing);
    }
    // The lock is taken only after the copy is complete, so threads do not wait for each other's
    // text to be built. Records therefore stand in the order in which threads got the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(kept));
  }
  bool WantsElapsedTime() const override { return wantsTime_; }

  // Returns a copy made under the lock, so a test can walk through it while other threads still
  // report or Clear runs.
  std::vector<Kept> Records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

 private:
  // Fixed at construction, so WantsElapsedTime reads it without the lock.
  const bool wantsTime_;
  // Guards records_; mutable so that the const Records can lock it.
  mutable std::mutex mutex_;
  std::vector<Kept> records_;
};

}  // namespace RecordingObserverFake
#endif  // AUTHZ_TESTS_RECORDING_OBSERVER_H_
