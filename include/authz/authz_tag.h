// SPDX-License-Identifier: Apache-2.0
// AuthzTag selects this library's message catalogue:
// Zeto::Message<Zeto::Authz::AuthzTag> takes its default texts from it.
#ifndef AUTHZ_AUTHZ_TAG_H_
#define AUTHZ_AUTHZ_TAG_H_

namespace Zeto {
namespace Authz {

struct AuthzTag {};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_AUTHZ_TAG_H_
