// SPDX-License-Identifier: Apache-2.0
// The text report: "ok - NAME" or "not ok - NAME: <what differed>" per case,
// the explanation indented under a failed case (under every case with
// --explain), "N passed, M failed", then the coverage report.
#include <string>

#include "json_output.h"
#include "printable.h"
#include "test_report.h"

namespace Zeto {
namespace Authz {
namespace Tool {

void WriteTextReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out) {
  for (const CaseResult& result : suite.cases) {
    if (result.passed()) {
      out << "ok - " << Printable(result.testCase.name) << "\n";
    } else {
      out << "not ok - " << Printable(result.testCase.name) << ": " << result.failure << "\n";
    }
    if (!result.passed() || settings.explainAll) {
      for (const std::string& line : result.explanationLines) out << "  " << line << "\n";
    }
  }
  out << suite.passed << " passed, " << suite.failed << " failed\n";
  if (!suite.hasCoverage) return;
  if (settings.coverageAsJson) {
    out << CoverageJson(suite.coverage);
    return;
  }
  for (const std::string& line : CoverageLines(suite.coverage)) out << line << "\n";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
