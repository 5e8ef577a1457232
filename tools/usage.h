// SPDX-License-Identifier: Apache-2.0
// The text that --help prints.
#ifndef TOOLS_USAGE_H_
#define TOOLS_USAGE_H_

namespace Zeto {
namespace Authz {
namespace Tool {

extern const char kUsage[];

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_USAGE_H_
