// SPDX-License-Identifier: Apache-2.0
// The message catalogue of libzeto-authz: the 15 message ids
// of Zeto::Message<Zeto::Authz::AuthzTag> and their default texts. Include
// this header (not only <messages/message.h>) wherever such messages are made.
#ifndef AUTHZ_AUTHZ_MESSAGES_H_
#define AUTHZ_AUTHZ_MESSAGES_H_

#include <string>

#include "authz/authz_tag.h"
#include "authz/export.h"
#include "messages/message.h"

namespace Zeto {

// Exact, case-sensitive lookup in the catalogue; "Unknown message." otherwise.
template <>
AUTHZ_EXPORT std::string Message<Authz::AuthzTag>::DefaultMessageForId(std::string const& id);

}  // namespace Zeto
#endif  // AUTHZ_AUTHZ_MESSAGES_H_
