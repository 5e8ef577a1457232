// SPDX-License-Identifier: Apache-2.0
// ToolError stops a subcommand with a one-line reason for standard error;
// the program then exits with status 2. It is the tool's own failure path:
// the library reports through booleans and message lists, and the tool turns
// those into a ToolError where a document or an argument cannot be used.
#ifndef TOOLS_TOOL_ERROR_H_
#define TOOLS_TOOL_ERROR_H_

#include <stdexcept>
#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// The exit status of a usage error, an unreadable file or a document that
// does not load.
constexpr int kExitError = 2;

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& reason) : std::runtime_error(reason) {}
};

// A command line that the tool does not accept.
class UsageError : public ToolError {
 public:
  explicit UsageError(const std::string& reason) : ToolError(reason) {}
};

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_TOOL_ERROR_H_
