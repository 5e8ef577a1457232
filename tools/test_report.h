// SPDX-License-Identifier: Apache-2.0
// The results of a run of `test` and the four forms its report takes:
// text (one line per case and a summary), TAP version 13, JUnit XML and JSON.
// Every form carries each case's outcome and, for a failed case (for every
// case with --explain; always in JSON), the explanation of its decision;
// with --coverage, the coverage report goes where the form keeps free text.
#ifndef TOOLS_TEST_REPORT_H_
#define TOOLS_TEST_REPORT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "authorization.h"
#include "cases_file.h"
#include "coverage.h"
#include "explanation.h"

namespace Zeto {
namespace Authz {
namespace Tool {

struct CaseResult {
  TestCase testCase;
  Decision decision;
  Explanation explanation;
  std::vector<std::string> explanationLines;
  std::string failure;  // what differed from the expectation; empty when the case passed
  double seconds = 0;   // how long the decision took

  bool passed() const { return failure.empty(); }
};

struct SuiteResult {
  std::string file;  // the cases file
  std::vector<CaseResult> cases;
  std::size_t passed = 0;
  std::size_t failed = 0;
  double seconds = 0;
  bool hasCoverage = false;
  CoverageReport coverage;
};

struct ReportSettings {
  bool explainAll = false;      // explanations for passed cases too
  bool coverageAsJson = false;  // --coverage-format json
};

void WriteTextReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out);
void WriteTapReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out);
void WriteJunitReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out);
void WriteJsonReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out);

// The outcome of a decision: "allowed", or "refused: ERROR [id, ...]".
std::string DescribeOutcome(const Decision& decision);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_TEST_REPORT_H_
