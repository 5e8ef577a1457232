// SPDX-License-Identifier: Apache-2.0
#include "source_text.h"

#include <iostream>
#include <sstream>

#include "document_loading.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Returns a document's whole text, from ReadDocumentText or, for "-", from standard input. Empty
// input gives an empty string; only a bad stream throws.
std::string ReadSourceText(const std::string& path) {
  if (path != "-") return ReadDocumentText(path);
  std::ostringstream content;
  content << std::cin.rdbuf();
  if (std::cin.bad()) throw ToolError("-: cannot read standard input");
  return content.str();
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
