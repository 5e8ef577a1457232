// SPDX-License-Identifier: Apache-2.0
#include "log_destination.h"

#include <iostream>

namespace Zeto {
namespace Authz {
namespace Tool {

std::shared_ptr<Log::Logger> MakeLogger(int level) {
  if (level < 0) return nullptr;
  return Log::MakeStreamLogger(std::cerr, level);
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
