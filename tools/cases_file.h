// SPDX-License-Identifier: Apache-2.0
// A cases file names the documents to load and the decisions expected for a
// list of calls:
//
//   {"metadata": ["authz-metadata.json"], "privileges": ["privileges.json"],
//    "noAuthenticationScheme": "com.example.noauth",
//    "anonymousOperations": ["shop.status.Health.get"],
//    "cases": [{"name": "...", "operation": "shop.orders.Billing.charge", "user": "u1",
//               "input": {...}, "expect": "refused", "error": "Unauthorized",
//               "messages": ["zeto.authz.error.no.user"], "requireUser": true}]}
//
// Document paths are relative to the cases file. A member the format does
// not know is refused, so that a misspelt expectation cannot pass unseen.
#ifndef TOOLS_CASES_FILE_H_
#define TOOLS_CASES_FILE_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/data_value.h"

namespace Zeto {
namespace Authz {
namespace Tool {

struct TestCase {
  std::string name;
  std::string operation;
  std::string interfaceName;
  std::string methodName;
  bool hasUser = false;
  std::string user;
  std::shared_ptr<const Data::DataValue> input;  // {} when the case gives none
  bool expectAllowed = false;
  bool hasError = false;
  std::string error;  // "Unauthorized" or "OperationNotFound"
  bool hasMessages = false;
  std::vector<std::string> messages;  // message ids, in order
  // "requireUser": true puts the require-user filter, with the case's
  // interface requiring a caller, in front of the authorization filter.
  bool requireUser = false;
};

struct CasesFile {
  std::vector<std::string> metadataFiles;  // relative to the working directory
  std::vector<std::string> privilegeFiles;
  std::string noAuthenticationScheme;
  std::set<std::string> anonymousOperations;
  std::vector<TestCase> cases;
};

// Reads the cases file at `path`; a ToolError names the file, the case and
// the reason for anything it cannot use.
CasesFile ReadCasesFile(const std::string& path);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_CASES_FILE_H_
