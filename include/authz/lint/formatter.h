// SPDX-License-Identifier: Apache-2.0
// FormatDocument writes a metadata or user-privilege document in the one
// canonical layout: two-blank indentation, one member per line, arrays of
// texts and small objects of such values on one line when they fit in 100
// columns. Member order is document order, duplicates included, with one
// exception that the loader needs: in an authentication component, the
// "schemes" members move before the levels that use their names (when no
// scheme name is defined twice, so that every level sees the same
// identifiers). Texts, numbers and keys are kept as written.
//
// A formatted document loads to the same model as the original (or the
// same privilege map): the formatter checks this itself and refuses
// (formatted false, with a finding) when it would not. It also refuses a
// document that does not parse ("json-syntax"), one with text after its
// root value, which the loaders ignore and the layout would drop
// ("json-trailing-text"), and one nested deeper than 100 levels
// ("fmt-too-deep"). Nothing throws; nesting stays off the call stack.
#ifndef AUTHZ_LINT_FORMATTER_H_
#define AUTHZ_LINT_FORMATTER_H_

#include <string>
#include <vector>

#include "authz/export.h"
#include "authz/lint/finding.h"
#include "authz/lint/source_document.h"

namespace Zeto {
namespace Authz {
namespace Lint {

struct FormatOutcome {
  bool formatted = false;  // false: `text` is empty and `findings` says why
  std::string text;        // the canonical text, ending in a newline
  // Why the document was refused, or, when it was formatted, warnings about
  // what the formatter changed beyond the layout ("schemes" moved first).
  std::vector<Finding> findings;
};

AUTHZ_EXPORT FormatOutcome FormatDocument(const SourceDocument& document);

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_LINT_FORMATTER_H_
