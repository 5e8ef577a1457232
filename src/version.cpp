// SPDX-License-Identifier: Apache-2.0
#include "authz/version.h"

namespace Zeto {
namespace Authz {

const char* Version() { return ZETO_AUTHZ_VERSION; }

}  // namespace Authz
}  // namespace Zeto
