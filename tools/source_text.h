// SPDX-License-Identifier: Apache-2.0
// The text of a document named on the command line: a file, or standard
// input for "-".
#ifndef TOOLS_SOURCE_TEXT_H_
#define TOOLS_SOURCE_TEXT_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// The whole content of `path`, or of standard input when `path` is "-";
// a ToolError ("PATH: cannot read: <reason>") when it cannot be read.
std::string ReadSourceText(const std::string& path);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_SOURCE_TEXT_H_
