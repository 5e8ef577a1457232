// SPDX-License-Identifier: Apache-2.0
// The subcommands. Each writes its report to `out`, returns the exit status
// (0 or 1) and throws a ToolError for what makes it stop (status 2).
#ifndef TOOLS_COMMANDS_H_
#define TOOLS_COMMANDS_H_

#include <ostream>

#include "options.h"

namespace Zeto {
namespace Authz {
namespace Tool {

int RunCheckMetadata(const Options& options, std::ostream& out);
int RunCheckPrivileges(const Options& options, std::ostream& out);
int RunAuthorize(const Options& options, std::ostream& out);
int RunTest(const Options& options, std::ostream& out);
int RunDiff(const Options& options, std::ostream& out);
int RunLint(const Options& options, std::ostream& out);
int RunFmt(const Options& options, std::ostream& out);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_COMMANDS_H_
