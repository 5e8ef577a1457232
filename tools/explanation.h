// SPDX-License-Identifier: Apache-2.0
// The lines that --explain adds to a decision: how the input was read, the
// authentication schemes the operation declares, every requirement the call
// produced (privileges, object, and the parameter path or operation it came
// from), notes about argument paths that reached nothing, and after a
// refusal at detail 1 which privileges were missing on which object.
#ifndef TOOLS_EXPLANATION_H_
#define TOOLS_EXPLANATION_H_

#include <string>
#include <vector>

#include "authorization.h"

namespace Zeto {
namespace Authz {
namespace Tool {

std::vector<std::string> Explain(const Authorization& authorization, const Call& call,
                                 const Decision& decision);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_EXPLANATION_H_
