// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the tool's reading of a cases file, given any text. For every
// input:
//  - nothing but the tool's own ToolError is thrown, and its reason is one
//    line that begins with the file's name;
//  - a file that is read names at least one metadata and one privilege
//    document, and each of its cases is usable: its operation is its
//    interface, ".", and its method; it has an input value; an allowed case
//    expects no error and no messages, and an expected error is
//    Unauthorized or OperationNotFound;
//  - reading the same text again gives the same cases, or the same reason.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cases_file.h"
#include "fuzz_check.h"
#include "tool_error.h"
#include "value_equality.h"

namespace {

using Zeto::Authz::Tool::CasesFile;
using Zeto::Authz::Tool::TestCase;

const std::string kPath = "cases.json";

// Reads the text; true with `cases` set, or false with `reason` set.
bool Read(const std::string& text, CasesFile& cases, std::string& reason) {
  try {
    cases = Zeto::Authz::Tool::ParseCasesFile(text, kPath);
    return true;
  } catch (const Zeto::Authz::Tool::ToolError& error) {
    reason = error.what();
  } catch (const std::exception& error) {
    FUZZ_CHECK(false, std::string("reading a cases file threw: ") + error.what());
  }
  FUZZ_CHECK(reason.compare(0, kPath.size(), kPath) == 0 && reason.find('\n') == std::string::npos,
             "a reason that is not one line about the file: " + reason);
  return false;
}

bool SameCase(const TestCase& a, const TestCase& b) {
  return a.name == b.name && a.operation == b.operation && a.interfaceName == b.interfaceName &&
         a.methodName == b.methodName && a.hasUser == b.hasUser && a.user == b.user &&
         Zeto::Fuzz::SameValue(a.input, b.input) && a.expectAllowed == b.expectAllowed &&
         a.hasError == b.hasError && a.error == b.error && a.hasMessages == b.hasMessages &&
         a.messages == b.messages && a.requireUser == b.requireUser;
}

bool SameFile(const CasesFile& a, const CasesFile& b) {
  if (a.metadataFiles != b.metadataFiles || a.privilegeFiles != b.privilegeFiles ||
      a.noAuthenticationScheme != b.noAuthenticationScheme ||
      a.anonymousOperations != b.anonymousOperations || a.cases.size() != b.cases.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.cases.size(); ++i) {
    if (!SameCase(a.cases[i], b.cases[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CasesFile cases;
  std::string reason;
  const bool read = Read(text, cases, reason);
  if (read) {
    FUZZ_CHECK(!cases.metadataFiles.empty() && !cases.privilegeFiles.empty(),
               "a cases file without documents is read");
    for (const TestCase& c : cases.cases) {
      FUZZ_CHECK(!c.interfaceName.empty() && !c.methodName.empty() &&
                     c.operation == c.interfaceName + "." + c.methodName,
                 "case '" + c.name + "' splits '" + c.operation + "' into '" + c.interfaceName +
                     "' and '" + c.methodName + "'");
      FUZZ_CHECK(c.input != nullptr, "case '" + c.name + "' has no input");
      FUZZ_CHECK(!c.expectAllowed || (!c.hasError && !c.hasMessages),
                 "case '" + c.name + "' is allowed and expects an error");
      FUZZ_CHECK(!c.hasError || c.error == "Unauthorized" || c.error == "OperationNotFound",
                 "case '" + c.name + "' expects the error '" + c.error + "'");
    }
  }
  CasesFile again;
  std::string againReason;
  const bool readAgain = Read(text, again, againReason);
  FUZZ_CHECK(readAgain == read && againReason == reason && (!read || SameFile(again, cases)),
             "a second reading differs: '" + reason + "' and '" + againReason + "'");
  return 0;
}
