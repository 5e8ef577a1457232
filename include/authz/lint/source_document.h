// SPDX-License-Identifier: Apache-2.0
// SourceDocument is the text of one document and the name findings give
// for it (a file name, "-" for standard input, or any label).
#ifndef AUTHZ_LINT_SOURCE_DOCUMENT_H_
#define AUTHZ_LINT_SOURCE_DOCUMENT_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Lint {

struct SourceDocument {
  std::string name;
  std::string text;
};

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_LINT_SOURCE_DOCUMENT_H_
