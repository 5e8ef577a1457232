// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/privilege_check_completion.h"

#include <ostream>
#include <string>
#include <utility>

#include "authz/filter/reply.h"
#include "authz/internal/distinct_privilege_names.h"
#include "authz/internal/log_line.h"

namespace Zeto {
namespace Authz {
namespace Filter {
void PrivilegeCheckCompletion::operator()(const std::shared_ptr<const Data::ErrorValue>& error,
                                          const PrivilegeChecker::FailedPrivileges& failed) const {
  if (!error) {
    // Kept text (see doc/design.md): "Authorized:" with no blank.
    LogLine(logger, 1, "Authorized:", user);
    nextProvider->Invoke(method, input, activation, resultCb);
    return;
  }

  Core::AsyncApiResultCb replyCb = resultCb;
  std::shared_ptr<const Data::ErrorValue> reply = error;
  if (!failed) {
    // The error's text is made only when the line is written.
    LogLineWith(logger, 1, [&](std::ostream& line) {
      line << "Unauthorized: " << user << ".Return error: " << error->ToString();
    });
  } else {
    // So are the failed privileges' names.
    LogLineWith(logger, 1, [&](std::ostream& line) {
      // Kept text (see doc/design.md): "Unauthorized:" with no blank.
      line << "Unauthorized:" << user << " failed privileges:" << DistinctPrivilegeNames(*failed);
    });
  }
  executor([replyCb = std::move(replyCb), reply = std::move(reply)]() {
    ReplyWithError(replyCb, reply);
  });
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
