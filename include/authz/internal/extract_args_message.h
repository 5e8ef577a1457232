// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// The message that argument extraction appends for every problem it meets:
// the id "zeto.authz.error.extract.args" with the problem's text as its one
// argument.
#ifndef AUTHZ_INTERNAL_EXTRACT_ARGS_MESSAGE_H_
#define AUTHZ_INTERNAL_EXTRACT_ARGS_MESSAGE_H_

#include <string>

#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "messages/base_message.h"
#include "messages/message.h"

namespace Zeto {
namespace Authz {
namespace Detail {

inline const char* ExtractArgsMessageId() { return "zeto.authz.error.extract.args"; }

inline BaseMessage ExtractArgsMessage(const std::string& text) {
  return Message<AuthzTag>(ExtractArgsMessageId(), text);
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_EXTRACT_ARGS_MESSAGE_H_
