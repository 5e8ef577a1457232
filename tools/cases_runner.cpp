// SPDX-License-Identifier: Apache-2.0
// test: every case of a cases file through the filter, compared with what
// the case expects.
#include <string>
#include <vector>

#include "authorization.h"
#include "cases_file.h"
#include "commands.h"
#include "log_destination.h"
#include "printable.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

std::string List(const std::vector<std::string>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ", ") + Printable(ids[i]);
  return text + "]";
}

std::string Outcome(const Decision& decision, const std::vector<std::string>& ids) {
  if (decision.allowed) return "allowed";
  return "refused: " + Printable(decision.error) + " " + List(ids);
}

// What differs between the case's expectation and the decision; empty when
// nothing does.
std::string Differences(const TestCase& c, const Decision& decision) {
  std::vector<std::string> ids;
  for (const auto& message : decision.messages) ids.push_back(message.first);
  if (c.expectAllowed != decision.allowed) {
    return std::string("expected ") + (c.expectAllowed ? "allowed" : "refused") + ", got " +
           Outcome(decision, ids);
  }
  std::string differences;
  if (c.hasError && c.error != decision.error) {
    differences = "expected error " + c.error + ", got " + Printable(decision.error);
  }
  if (c.hasMessages && c.messages != ids) {
    if (!differences.empty()) differences += "; ";
    differences += "expected messages " + List(c.messages) + ", got " + List(ids);
  }
  return differences;
}

}  // namespace

int RunTest(const Options& options, std::ostream& out) {
  const CasesFile cases = ReadCasesFile(options.files.front());
  AuthorizationSettings settings;
  settings.metadataFiles = cases.metadataFiles;
  settings.privilegeFiles = cases.privilegeFiles;
  settings.noAuthenticationScheme = cases.noAuthenticationScheme;
  settings.anonymousOperations = cases.anonymousOperations;
  settings.detail = 1;
  settings.logger = MakeLogger(options.logLevel);
  const Authorization authorization = BuildAuthorization(settings);

  int passed = 0;
  int failed = 0;
  for (const TestCase& c : cases.cases) {
    Call call;
    call.interfaceName = c.interfaceName;
    call.methodName = c.methodName;
    call.hasUser = c.hasUser;
    call.user = c.user;
    call.input = c.input;
    const std::string differences = Differences(c, Decide(authorization, call));
    if (differences.empty()) {
      ++passed;
      out << "ok - " << Printable(c.name) << "\n";
    } else {
      ++failed;
      out << "not ok - " << Printable(c.name) << ": " << differences << "\n";
    }
  }
  out << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
