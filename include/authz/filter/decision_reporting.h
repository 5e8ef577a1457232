// SPDX-License-Identifier: Apache-2.0
// DecisionReporting is what a filter reports its decisions to, and how: an
// observer (see authz/observe/decision_observer.h), a candidate state that is
// evaluated for every call but never enforced, and the enforcement mode. The
// default reports nothing and enforces every decision.
//
// Dry run is a rollout tool and dangerous: the filter then forwards every
// call it would refuse, reporting it as "would refuse". It is off unless
// Enforcement::DryRunForwardRefusedCalls is named, it needs an observer (a
// filter without one enforces, and logs at level 3 that it does), and a
// filter in dry run says so at level 3 when it is made.
#ifndef AUTHZ_FILTER_DECISION_REPORTING_H_
#define AUTHZ_FILTER_DECISION_REPORTING_H_

#include <memory>

#include "authz/filter/published_serving_state.h"
#include "authz/observe/decision_observer.h"

namespace Zeto {
namespace Authz {
namespace Filter {

enum class Enforcement {
  Enforce,                    // refusals are answered: the normal mode
  DryRunForwardRefusedCalls,  // refusals are reported and the calls forwarded
};

struct DecisionReporting {
  // Receives one record per decision; null: nothing is reported, and the
  // filter does no reporting work.
  std::shared_ptr<Observe::DecisionObserver> observer;
  // Authorization filter only; needs an observer. The state last published
  // here is evaluated beside the enforced one for every call; where its
  // decision (forwarded or refused) differs, the record carries it. Null:
  // none. Publish new documents into it with the reload functions.
  std::shared_ptr<PublishedServingState> candidate;
  Enforcement enforcement = Enforcement::Enforce;
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_DECISION_REPORTING_H_
