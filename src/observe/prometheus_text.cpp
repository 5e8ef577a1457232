// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/prometheus_text.h"

#include <string_view>

namespace Zeto {
namespace Authz {
namespace Observe {
namespace {

// A label value between its quotes: backslash, double quote and line feed
// are escaped; everything else stands as it is.
void AppendLabelValue(std::string& out, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

void AppendLabel(std::string& out, const char* name, std::string_view value, bool first) {
  // The comma goes before each label except the first, so no trailing one has to be removed.
  if (!first) out += ',';
  out += name;
  out += "=\"";
  // Only the value is escaped; the name is written as given, so it must already be a valid label
  // name.
  AppendLabelValue(out, value);
  out += '"';
}

// Applies the same rule as VerdictName to a count; change both together, or records and metrics
// will disagree.
const char* Verdict(const DecisionCount& count) {
  if (IsForwarding(count.outcome)) return "forwarded";
  return count.enforced ? "refused" : "would_refuse";
}

}  // namespace

// Each metric's HELP and TYPE lines are written once, ahead of its samples, and appear even when
// there are no counts.
std::string PrometheusText(const DecisionCounts& counts) {
  std::string out;
  out +=
      "# HELP zeto_authz_decisions_total Decisions of the authorization filters, by filter, "
      "operation, outcome and verdict.\n"
      "# TYPE zeto_authz_decisions_total counter\n";
  // Entries are not merged: two with equal labels would give the same series twice. A sample ends
  // like outcome="no_user",verdict="refused"} 3.
  for (const DecisionCount& count : counts.decisions) {
    out += "zeto_authz_decisions_total{";
    AppendLabel(out, "filter", FilterName(count.filter), true);
    AppendLabel(out, "operation", count.operation, false);
    AppendLabel(out, "outcome", OutcomeName(count.outcome), false);
    AppendLabel(out, "verdict", Verdict(count), false);
    out += "} ";
    out += std::to_string(count.count);
    out += '\n';
  }
  out +=
      "# HELP zeto_authz_candidate_differences_total Calls that a candidate state decided "
      "otherwise than the enforced state.\n"
      "# TYPE zeto_authz_candidate_differences_total counter\n";
  for (const CandidateDifferenceCount& count : counts.candidateDifferences) {
    out += "zeto_authz_candidate_differences_total{";
    AppendLabel(out, "operation", count.operation, true);
    // The direction is seen from the candidate state, compared with the enforced one.
    AppendLabel(out, "direction", count.newlyRefused ? "newly_refused" : "newly_allowed", false);
    out += "} ";
    out += std::to_string(count.count);
    out += '\n';
  }
  return out;
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
