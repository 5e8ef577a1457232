// SPDX-License-Identifier: Apache-2.0
// LintDocuments checks authorization metadata documents, and optionally
// user-privilege documents, for the mistakes that load without a word and
// change decisions: unknown or misspelt members, keys and parameter paths
// that can never match, scheme names used before "schemes" or never
// defined, operations that let every caller in, declarations that another
// document shadows, duplicate members, and grants that nothing requires.
// It also reports, with line and column, what makes a document fail to load
// (JSON syntax, wrong types).
//
// The documents are only read: the linter never changes what the loaders
// do, holds no state between calls, throws nothing for bad input and keeps
// deep nesting off the call stack. The metadata documents are taken in the
// order a service loads them (the first declaration of a name wins).
#ifndef AUTHZ_LINT_LINTER_H_
#define AUTHZ_LINT_LINTER_H_

#include <string>
#include <vector>

#include "authz/export.h"
#include "authz/lint/finding.h"
#include "authz/lint/source_document.h"

namespace Zeto {
namespace Authz {
namespace Lint {

struct LintOptions {
  // The scheme identifier that stands for anonymous access, as the service
  // sets it in AuthnSchemasConfig::noAuthenticationScheme; empty when the
  // service has none.
  std::string noAuthenticationScheme;
};

// The findings of all documents, ordered by document (metadata first, in
// the order given, then privileges) and by place in the document.
AUTHZ_EXPORT std::vector<Finding> LintDocuments(const std::vector<SourceDocument>& metadata,
                                                const std::vector<SourceDocument>& privileges,
                                                const LintOptions& options = LintOptions());

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_LINT_LINTER_H_
