#include "authz/filter/privilege_check_completion.h"

#include <set>
#include <string>
#include <utility>

#include "authz/filter/reply.h"
#include "authz/log_line.h"

namespace Zeto {
namespace Authz {
namespace Filter {
namespace {

// The distinct privilege names of `failed`, ascending, joined by ",".
std::string JoinFailedPrivileges(const std::vector<MethodCollectionPrivilege>& failed) {
  std::set<std::string> names;
  for (const MethodCollectionPrivilege& record : failed) {
    if (record.privileges) names.insert(record.privileges->begin(), record.privileges->end());
  }
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  return joined;
}

}  // namespace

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
    const std::string joined = JoinFailedPrivileges(*failed);
    LogLine(logger, 1, "Unauthorized:", user, " failed privileges:", joined);
  }
  executor([replyCb = std::move(replyCb), reply = std::move(reply)]() {
    ReplyWithError(replyCb, reply);
  });
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
