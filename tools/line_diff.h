// SPDX-License-Identifier: Apache-2.0
// A unified diff of two texts, line by line, for fmt --diff.
#ifndef TOOLS_LINE_DIFF_H_
#define TOOLS_LINE_DIFF_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// The hunks that turn `before` into `after`, with three lines of context,
// under the header "--- NAME" / "+++ NAME (formatted)"; empty when the
// texts are equal.
std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_LINE_DIFF_H_
