// SPDX-License-Identifier: Apache-2.0
// FilterReporter is a filter's side of decision reporting: it exists only
// when the filter has an observer (a filter without one holds null and does
// no reporting work). It stamps a call's start, completes each record (time,
// enforcement, the candidate state's differing decision) and hands it to the
// observer, and tells the filter whether a refusal is to be forwarded all
// the same (dry run).
#ifndef AUTHZ_SRC_FILTER_FILTER_REPORTER_H_
#define AUTHZ_SRC_FILTER_FILTER_REPORTER_H_

#include <chrono>
#include <memory>
#include <string>

#include "authz/filter/decision_reporting.h"
#include "authz/observe/decision_record.h"
#include "framework/activation.h"
#include "framework/data_value.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"

namespace Zeto {
namespace Authz {
namespace Detail {

class FilterReporter {
 public:
  using Clock = std::chrono::steady_clock;
  // The level-1 line, followed by the operation, that a filter writes when
  // it forwards a refused call in a dry run.
  static constexpr char kForwardingRefusedLine[] = "Dry run: forwarding the refused call of ";

  // Null when `reporting` has no observer; then a dry run is refused, with a
  // level-3 line naming `filterName`. A dry run is announced at level 3.
  static std::shared_ptr<const FilterReporter> Make(Filter::DecisionReporting reporting,
                                                    Observe::DecisionFilter filter,
                                                    const std::shared_ptr<Log::Logger>& logger,
                                                    const char* filterName);

  // Now, or the zero time when the observer does not want the elapsed time.
  Clock::time_point Start() const { return measure_ ? Clock::now() : Clock::time_point(); }

  // Completes `record` (filter, operation, elapsed time since `start`,
  // enforcement and, for the authorization filter, the candidate's differing
  // decision) and reports it. True when the call is refused and to be
  // forwarded all the same (dry run).
  bool Report(Observe::DecisionRecord& record, const std::string& operationId,
              Clock::time_point start, const Core::MethodIdentifier& method,
              const std::shared_ptr<const Data::DataValue>& input,
              const std::shared_ptr<Core::AsyncActivation>& activation) const;

  FilterReporter(Filter::DecisionReporting reporting, Observe::DecisionFilter filter, bool dryRun);

 private:
  void ReportWithCandidate(Observe::DecisionRecord& record, const std::string& operationId,
                           const Core::MethodIdentifier& method,
                           const std::shared_ptr<const Data::DataValue>& input,
                           const std::shared_ptr<Core::AsyncActivation>& activation) const;

  const Filter::DecisionReporting reporting_;
  const Observe::DecisionFilter filter_;
  const bool dryRun_;
  const bool measure_;
};

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_FILTER_REPORTER_H_
