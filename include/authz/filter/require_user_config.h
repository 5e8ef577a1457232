// SPDX-License-Identifier: Apache-2.0
// RequireUserConfig says which interfaces the require-user filter refuses to
// unauthenticated callers. Interface names are matched exactly (byte-wise,
// case-sensitive); `required` is consulted before `exempt`, so a name in both
// sets requires a caller.
#ifndef AUTHZ_FILTER_REQUIRE_USER_CONFIG_H_
#define AUTHZ_FILTER_REQUIRE_USER_CONFIG_H_

#include <set>
#include <string>

namespace Zeto {
namespace Authz {
namespace Filter {

struct RequireUserConfig {
  std::set<std::string> required;  // interfaces that need an authenticated caller
  std::set<std::string> exempt;    // interfaces that need none
  bool requiredByDefault = false;  // the rule for an interface in neither set
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_REQUIRE_USER_CONFIG_H_
