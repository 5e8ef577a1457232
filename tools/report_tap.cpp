// SPDX-License-Identifier: Apache-2.0
// The TAP (version 13) report: the version line, the plan, one test line per
// case with a YAML block for a failed case (for every case with --explain)
// that holds what differed and the explanation, then the summary and the
// coverage report as diagnostics ("# ...").
#include <sstream>
#include <string>

#include "json_output.h"
#include "printable.h"
#include "report_escape.h"
#include "test_report.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// A test description: one line, without the "#" that would start a
// directive.
std::string Description(const std::string& name) {
  std::string description;
  for (const char c : Printable(name)) {
    if (c == '#' || c == '\\') description += '\\';
    description += c;
  }
  return description;
}

void Diagnostics(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
}

}  // namespace

void WriteTapReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out) {
  out << "TAP version 13\n";
  out << "1.." << suite.cases.size() << "\n";
  std::size_t number = 0;
  for (const CaseResult& result : suite.cases) {
    ++number;
    out << (result.passed() ? "ok " : "not ok ") << number << " - "
        << Description(result.testCase.name) << "\n";
    if (result.passed() && !settings.explainAll) continue;
    out << "  ---\n";
    if (!result.passed()) out << "  message: " << QuotedString(result.failure) << "\n";
    out << "  operation: " << QuotedString(result.testCase.operation) << "\n";
    out << "  outcome: " << QuotedString(DescribeOutcome(result.decision)) << "\n";
    // A literal block: TAP consumers read YAML sequences of texts that hold
    // ": " as mappings, but take a block's lines as they stand.
    out << "  explanation: |\n";
    for (const std::string& line : result.explanationLines) out << "    " << line << "\n";
    out << "  ...\n";
  }
  out << "# " << suite.passed << " passed, " << suite.failed << " failed\n";
  if (!suite.hasCoverage) return;
  if (settings.coverageAsJson) {
    Diagnostics(CoverageJson(suite.coverage), out);
    return;
  }
  for (const std::string& line : CoverageLines(suite.coverage)) out << "# " << line << "\n";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
