// SPDX-License-Identifier: Apache-2.0
// Reloading documents while calls are served. Each function loads into new
// objects, beside the state being served, and publishes a new state only if
// the load succeeded: a failed load changes nothing that is served and
// reports its problems as the loader does (false, and messages appended to
// `messages`). A privilege reload keeps the current model, a metadata
// reload the current checker, whichever state is current when the new one
// is published.
//
// The functions read only the streams they are given and run on the
// caller's thread; a service calls them from its own signal handler thread,
// timer or admin operation.
#ifndef AUTHZ_FILTER_RELOAD_SERVING_STATE_H_
#define AUTHZ_FILTER_RELOAD_SERVING_STATE_H_

#include <functional>
#include <istream>
#include <list>
#include <memory>
#include <vector>

#include "authz/export.h"
#include "authz/filter/published_serving_state.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_map.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Filter {

// Makes the checker that a newly loaded privilege map is served with (for
// example PrivilegeCheckerImpl<L>::GetInstance, or a checker of one's own).
using MakePrivilegeChecker = std::function<std::shared_ptr<PrivilegeChecker>(PrivilegeMap&& map)>;

// Loads a user-privilege document from `stream` (as AuthzDataJsonParser::Load
// does) into a new map, makes a checker of it with `makeChecker` and
// publishes the current model with that checker. False, publishing nothing,
// when the document does not load (its messages are appended) or when
// `makeChecker` gives no checker.
AUTHZ_EXPORT bool ReloadPrivileges(PublishedServingState& servingState, std::istream& stream,
                                   const MakePrivilegeChecker& makeChecker,
                                   std::list<BaseMessage>& messages);

// The same with the library's checker, PrivilegeCheckerImpl at `level`.
AUTHZ_EXPORT bool ReloadPrivileges(PublishedServingState& servingState, std::istream& stream,
                                   InfoLevel level, std::list<BaseMessage>& messages);

// Loads authorization metadata documents, in the order given, into a new
// model (as LoadAuthzInfoMetadata::Load does, with `logger`) and publishes it
// with the current checker. The new model takes noAuthenticationScheme and
// anonymousOperations, which no document gives, from the current one. False,
// publishing nothing, when a document does not load (the loader's messages
// are appended; later documents are not read) or when there is none.
AUTHZ_EXPORT bool ReloadMetadata(PublishedServingState& servingState,
                                 const std::vector<std::istream*>& streams,
                                 const std::shared_ptr<Log::Logger>& logger,
                                 std::list<BaseMessage>& messages);

// The same for one document.
AUTHZ_EXPORT bool ReloadMetadata(PublishedServingState& servingState, std::istream& stream,
                                 const std::shared_ptr<Log::Logger>& logger,
                                 std::list<BaseMessage>& messages);

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_RELOAD_SERVING_STATE_H_
