// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// How the metadata loader reports a value whose JSON type is not the one the
// document format prescribes: one level-3 line that names the place and the
// expected type, and (where the caller holds the message list) the message
// "zeto.authz.json.parse.type". The load then fails; the value is never read
// as the prescribed type.
#ifndef AUTHZ_INTERNAL_WRONG_TYPE_H_
#define AUTHZ_INTERNAL_WRONG_TYPE_H_

#include <list>
#include <memory>

#include "authz/authz_messages.h"
#include "authz/internal/json_place.h"
#include "authz/internal/log_line.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

// Texts for `expected`.
constexpr const char kExpectObject[] = "an object";
constexpr const char kExpectString[] = "a string";
constexpr const char kExpectStringArray[] = "an array of strings";

// Logs, at level 3: AuthzMetadata: unexpected JSON type at <place>: <expected> is expected
inline void LogWrongType(const std::shared_ptr<Log::Logger>& logger, const JsonPlace& place,
                         const char* expected) {
  LogLine(logger, 3, "AuthzMetadata: unexpected JSON type at ", place, ": ", expected,
          " is expected");
}

// The message appended for a value of the wrong type.
inline void AppendWrongTypeMessage(std::list<BaseMessage>& messages) {
  messages.push_back(Message<AuthzTag>("zeto.authz.json.parse.type"));
}

// LogWrongType, then AppendWrongTypeMessage.
// Deliberate (see doc/design.md): a wrong JSON type fails the load.
inline void ReportWrongType(const std::shared_ptr<Log::Logger>& logger,
                            std::list<BaseMessage>& messages, const JsonPlace& place,
                            const char* expected) {
  LogWrongType(logger, place, expected);
  AppendWrongTypeMessage(messages);
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_WRONG_TYPE_H_
