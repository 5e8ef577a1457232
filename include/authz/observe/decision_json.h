// SPDX-License-Identifier: Apache-2.0
// The JSON form of a decision record, shared by the decision log and the
// command-line tool. Members, in this order: "filter", "operation", "user"
// (null when the call has none), "outcome", "verdict", "reason" (refusals
// only), "requirements" and "missing" (when known; each element has
// "object", "privileges", "source" and, for a parameter path, "path"),
// "elapsedNs", and "candidate" (only when a candidate state decided
// otherwise: "direction", "outcome", "reason", "requirements", "missing").
// Texts are escaped as JSON requires; bytes that are not UTF-8 become U+FFFD,
// so the result always parses.
#ifndef AUTHZ_OBSERVE_DECISION_JSON_H_
#define AUTHZ_OBSERVE_DECISION_JSON_H_

#include <string>
#include <string_view>

#include "authz/export.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

// Appends the members of `record`, without the enclosing braces, so that a
// caller can put members of its own first.
AUTHZ_EXPORT void AppendDecisionMembers(std::string& out, const DecisionRecord& record);
// The record as one JSON object.
AUTHZ_EXPORT std::string DecisionJson(const DecisionRecord& record);
// Appends `text` as a JSON string, quotes included.
AUTHZ_EXPORT void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_JSON_H_
