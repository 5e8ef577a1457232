// SPDX-License-Identifier: Apache-2.0
// The JUnit XML report, in the form CI servers read: one <testsuite> for the
// cases file with the attributes the format requires, one <testcase> per case, a
// <failure> for a failed case whose message says what differed and whose
// text is the explanation, the coverage percentages as properties and the
// coverage report as the suite's standard output.
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

#include "coverage.h"
#include "json_output.h"
#include "report_escape.h"
#include "test_report.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// The current time in UTC, without a zone, as the format wants it.
std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[32] = "1970-01-01T00:00:00";
  if (gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return text;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

}  // namespace

void WriteJunitReport(const SuiteResult& suite, const ReportSettings& settings, std::ostream& out) {
  const std::string tests = std::to_string(suite.cases.size());
  const std::string failures = std::to_string(suite.failed);
  const std::string time = Seconds(suite.seconds);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<testsuite" << Attribute("name", suite.file) << Attribute("tests", tests)
      << Attribute("failures", failures) << Attribute("errors", "0") << Attribute("time", time)
      << Attribute("timestamp", Timestamp()) << Attribute("hostname", HostName()) << ">\n";
  out << "  <properties>\n";
  if (suite.hasCoverage) {
    for (const CoverageKind* kind :
         {&suite.coverage.operations, &suite.coverage.paths, &suite.coverage.privileges}) {
      out << "    <property" << Attribute("name", std::string("coverage.") + kind->name)
          << Attribute("value", FormatPercent(kind->percent)) << "/>\n";
    }
  }
  out << "  </properties>\n";
  for (const CaseResult& result : suite.cases) {
    out << "  <testcase" << Attribute("name", result.testCase.name)
        << Attribute("classname", result.testCase.operation)
        << Attribute("time", Seconds(result.seconds));
    if (result.passed()) {
      out << "/>\n";
      continue;
    }
    out << ">\n    <failure" << Attribute("message", result.failure)
        << Attribute("type", "decision") << ">";
    for (const std::string& line : result.explanationLines) out << XmlEscape(line) << "\n";
    out << "</failure>\n  </testcase>\n";
  }
  out << "  <system-out>";
  if (suite.hasCoverage) {
    if (settings.coverageAsJson) {
      out << XmlEscape(CoverageJson(suite.coverage));
    } else {
      for (const std::string& line : CoverageLines(suite.coverage)) out << XmlEscape(line) << "\n";
    }
  }
  out << "</system-out>\n";
  out << "  <system-err></system-err>\n";
  out << "</testsuite>\n";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
