// SPDX-License-Identifier: Apache-2.0
#include "filter/filter_reporter.h"

#include <utility>

#include "authz/internal/log_line.h"
#include "filter/call_evaluation.h"

namespace Zeto {
namespace Authz {
namespace Detail {

std::shared_ptr<const FilterReporter> FilterReporter::Make(
    Filter::DecisionReporting reporting, Observe::DecisionFilter filter,
    const std::shared_ptr<Log::Logger>& logger, const char* filterName) {
  const bool dryRunAsked = reporting.enforcement == Filter::Enforcement::DryRunForwardRefusedCalls;
  // This test also guards the constructor, which dereferences the observer. The null returned here
  // leaves the filter no way to forward a refusal, so a dry run without an observer enforces.
  if (!reporting.observer) {
    if (dryRunAsked) {
      LogLine(logger, 3, filterName,
              ": a dry run needs an observer to report to: every decision is enforced");
    }
    return nullptr;
  }
  if (dryRunAsked) {
    LogLine(logger, 3, filterName,
            ": DRY RUN: refused calls are reported as would-refuse and forwarded");
  }
  return std::make_shared<const FilterReporter>(std::move(reporting), filter, dryRunAsked);
}

// `measure_` reads `reporting_`, not the moved-from parameter, so `reporting_` must stay declared
// before it. The observer is asked once, here; a later change of its answer has no effect.
FilterReporter::FilterReporter(Filter::DecisionReporting reporting, Observe::DecisionFilter filter,
                               bool dryRun)
    : reporting_(std::move(reporting)),
      filter_(filter),
      dryRun_(dryRun),
      measure_(reporting_.observer->WantsElapsedTime()) {}

bool FilterReporter::Report(Observe::DecisionRecord& record, const std::string& operationId,
                            Clock::time_point start, const Core::MethodIdentifier& method,
                            const std::shared_ptr<const Data::DataValue>& input,
                            const std::shared_ptr<Core::AsyncActivation>& activation) const {
  const bool refused = !Observe::IsForwarding(record.outcome);
  record.filter = filter_;
  record.operation = operationId;
  // A refused call in a dry run gives `enforced` false and a return of true. A refused call
  // outside a dry run, or a forwarded call in either mode, gives `enforced` true and a return of
  // false.
  record.enforced = !(refused && dryRun_);
  // Without measuring, `start` is the zero time of Start(), and the difference would be no
  // duration of the call.
  if (measure_) record.elapsed = Clock::now() - start;
  if (reporting_.candidate && filter_ == Observe::DecisionFilter::Authorization) {
    ReportWithCandidate(record, operationId, method, input, activation);
  } else {
    reporting_.observer->OnDecision(record);
  }
  return refused && dryRun_;
}

void FilterReporter::ReportWithCandidate(
    Observe::DecisionRecord& record, const std::string& operationId,
    const Core::MethodIdentifier& method, const std::shared_ptr<const Data::DataValue>& input,
    const std::shared_ptr<Core::AsyncActivation>& activation) const {
  // The candidate decides the same call, taken as a call takes its state
  // (through this thread's owners); only a different verdict is told.
  std::shared_ptr<const AuthzInfo> candidateModel;
  // The call also fills `candidateModel`. Both locals must outlive OnDecision, because the record
  // is given raw pointers into what they own.
  const std::shared_ptr<const Filter::ServingState> candidateState =
      reporting_.candidate->currentForThisThread(candidateModel);
  const CallVerdict verdict =
      EvaluateCall(*candidateState, candidateModel, method, operationId, input, activation);
  Observe::CandidateDecision candidate;
  // Only forwarding against refusing is compared: two different outcomes that both forward, or
  // both refuse, leave `record.candidate` unset.
  if (verdict.decided &&
      Observe::IsForwarding(verdict.outcome) != Observe::IsForwarding(record.outcome)) {
    candidate.outcome = verdict.outcome;
    candidate.reasonId = verdict.reasonId;
    candidate.requirements = verdict.collected ? &verdict.requirements : nullptr;
    candidate.missing = verdict.missing.get();
    candidate.model = candidateModel.get();
    record.candidate = &candidate;
  }
  reporting_.observer->OnDecision(record);
  // `candidate` and `verdict` end with this method while the record belongs to the caller, so the
  // pointer is cleared before it can dangle. An observer must likewise copy what it wants to keep.
  record.candidate = nullptr;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
