// SPDX-License-Identifier: Apache-2.0
#include "authz/lint/finding.h"

namespace Zeto {
namespace Authz {
namespace Lint {

// Words a finding as one line of text and tells whether a list of findings holds an error; a
// severity other than Error reads as "warning".
const char* SeverityName(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

std::string FindingText(const Finding& finding) {
  std::string text = finding.file + ":" + std::to_string(finding.line) + ":" +
                     std::to_string(finding.column) + ": " + SeverityName(finding.severity) + ": " +
                     finding.id + ": " + finding.message;
  // A finding without a path ends at its message.
  if (!finding.path.empty()) text += " (at " + finding.path + ")";
  return text;
}

// An empty list, or one of warnings only, gives false.
bool HasErrors(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::Error) return true;
  }
  return false;
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
