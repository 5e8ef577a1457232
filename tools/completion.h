// SPDX-License-Identifier: Apache-2.0
// The shell completion scripts that `zeto-authz completion bash|zsh` prints,
// made from the subcommands' help (command_help.h).
#ifndef TOOLS_COMPLETION_H_
#define TOOLS_COMPLETION_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

std::string BashCompletion();
std::string ZshCompletion();

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_COMPLETION_H_
