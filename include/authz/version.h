// SPDX-License-Identifier: Apache-2.0
// The library's version, as "MAJOR.MINOR.PATCH".
#ifndef AUTHZ_VERSION_H_
#define AUTHZ_VERSION_H_

#include "authz/export.h"

namespace Zeto {
namespace Authz {

AUTHZ_EXPORT const char* Version();

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_VERSION_H_
