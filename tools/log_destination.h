// SPDX-License-Identifier: Apache-2.0
// Where --log-level sends the library's log lines: standard error.
#ifndef TOOLS_LOG_DESTINATION_H_
#define TOOLS_LOG_DESTINATION_H_

#include <memory>

#include "framework/logger.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// A logger writing lines of `level` and above to standard error; null (no
// logging) for a negative level.
std::shared_ptr<Log::Logger> MakeLogger(int level);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_LOG_DESTINATION_H_
