// SPDX-License-Identifier: Apache-2.0
// Finding is one problem the linter or the formatter found in a document:
// a stable id ("unknown-member"), a severity, an English message, and where
// it is: the document's name, the member path from the root
// ("privilege / component / shop.orders.Billing / charge", array elements
// as "[2]", counted from 1) and the line and column (both from 1; the
// column counts characters).
#ifndef AUTHZ_LINT_FINDING_H_
#define AUTHZ_LINT_FINDING_H_

#include <cstddef>
#include <string>
#include <vector>

#include "authz/export.h"

namespace Zeto {
namespace Authz {
namespace Lint {

enum class Severity {
  Error,    // the document does not load, or a decision differs from what it says
  Warning,  // likely a mistake, or a place where the result depends on a detail
};

struct Finding {
  std::string id;
  Severity severity = Severity::Error;
  std::string message;
  std::string file;
  std::string path;  // empty for the document as a whole
  std::size_t line = 0;
  std::size_t column = 0;
};

// "error" or "warning".
AUTHZ_EXPORT const char* SeverityName(Severity severity);

// FILE:LINE:COLUMN: severity: id: message, followed by " (at PATH)" when the
// finding has a member path.
AUTHZ_EXPORT std::string FindingText(const Finding& finding);

// True when some finding is an error.
AUTHZ_EXPORT bool HasErrors(const std::vector<Finding>& findings);

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_LINT_FINDING_H_
