// SPDX-License-Identifier: Apache-2.0
// The text form of decision counts in the Prometheus exposition format
// (version 0.0.4, content type "text/plain; version=0.0.4"), for a service to
// serve from its own metrics endpoint. Two counters:
//
//   zeto_authz_decisions_total{filter,operation,outcome,verdict}
//   zeto_authz_candidate_differences_total{operation,direction}
//
// with `verdict` one of forwarded, refused, would_refuse and `direction`
// newly_refused or newly_allowed. Only counts that are not zero are written;
// label values are escaped as the format requires.
#ifndef AUTHZ_OBSERVE_PROMETHEUS_TEXT_H_
#define AUTHZ_OBSERVE_PROMETHEUS_TEXT_H_

#include <string>

#include "authz/export.h"
#include "authz/observe/decision_counts.h"

namespace Zeto {
namespace Authz {
namespace Observe {

AUTHZ_EXPORT std::string PrometheusText(const DecisionCounts& counts);

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_PROMETHEUS_TEXT_H_
