#include "authz/filter/privilege_check_completion.h"

#include <string>
#include <utility>

#include "authz/distinct_privilege_names.h"
#include "authz/filter/reply.h"
#include "authz/log_line.h"

namespace Zeto {
namespace Authz {
namespace Filter {
void PrivilegeCheckCompletion::operator()(const std::shared_ptr<const Data::ErrorValue>& error,
                                          const PrivilegeChecker::FailedPrivileges& failed) const {
  if (!error) {
    LogLine(logger, 1, "Authorized:", user);
    nextProvider->Invoke(method, input, activation, resultCb);
    return;
  }

  Core::AsyncApiResultCb replyCb = resultCb;
  std::shared_ptr<const Data::ErrorValue> reply = error;
  if (!failed) {
    // The error's text is made only when the line is written.
    if (logger) {
      if (std::unique_ptr<Log::LogRecord> record = logger->GetRecord(1)) {
        record->GetStream() << "Unauthorized: " << user << ".Return error: " << error->ToString();
      }
    }
  } else {
    const std::string joined = DistinctPrivilegeNames(*failed);
    LogLine(logger, 1, "Unauthorized:", user, " failed privileges:", joined);
  }
  executor([replyCb = std::move(replyCb), reply = std::move(reply)]() {
    ReplyWithError(replyCb, reply);
  });
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
