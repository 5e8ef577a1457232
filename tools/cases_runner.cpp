// SPDX-License-Identifier: Apache-2.0
// test: every case of a cases file (or those whose name --run matches)
// through the filter, compared with what the case expects, explained, and
// counted for coverage; then the report in the chosen format.
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "authorization.h"
#include "cases_file.h"
#include "commands.h"
#include "coverage.h"
#include "explanation.h"
#include "log_destination.h"
#include "printable.h"
#include "test_report.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Two ids give "[a, b]" and none gives "[]", so an empty list stays visible in a failure text.
std::string List(const std::vector<std::string>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ", ") + Printable(ids[i]);
  return text + "]";
}

// Keeps the order of the decision's messages and drops their default texts, since cases state ids
// only.
std::vector<std::string> MessageIds(const Decision& decision) {
  std::vector<std::string> ids;
  for (const auto& message : decision.messages) ids.push_back(message.first);
  return ids;
}

// What differs between the case's expectation and the decision; empty when
// nothing does.
std::string Differences(const TestCase& c, const Decision& decision) {
  const std::vector<std::string> ids = MessageIds(decision);
  // A wrong outcome is reported alone: DescribeOutcome already shows a refusal's error and ids, so
  // comparing those as well would only repeat them.
  if (c.expectAllowed != decision.allowed) {
    return std::string("expected ") + (c.expectAllowed ? "allowed" : "refused") + ", got " +
           DescribeOutcome(decision);
  }
  std::string differences;
  if (c.hasError && c.error != decision.error) {
    differences = "expected error " + c.error + ", got " + Printable(decision.error);
  }
  // Compares order and number as well as content: expecting [a, b] and getting [b, a] is a
  // difference.
  if (c.hasMessages && c.messages != ids) {
    if (!differences.empty()) differences += "; ";
    differences += "expected messages " + List(c.messages) + ", got " + List(ids);
  }
  return differences;
}

// The cases whose name the --run expression matches (all without one).
std::vector<const TestCase*> Selected(const CasesFile& cases, const Options& options) {
  // The pointers refer into cases.cases, so that vector must outlive the selection and must not
  // grow while it is in use.
  std::vector<const TestCase*> selected;
  if (!options.hasRun) {
    for (const TestCase& c : cases.cases) selected.push_back(&c);
    return selected;
  }
  try {
    const std::regex expression(options.run, std::regex::ECMAScript);
    for (const TestCase& c : cases.cases) {
      // The expression may match anywhere in the name: "charge" selects "guest may not charge",
      // while "^charge$" selects only the exact name. Searching can throw regex_error just as
      // construction can, so both stand inside the try.
      if (std::regex_search(c.name, expression)) selected.push_back(&c);
    }
  } catch (const std::regex_error&) {
    throw UsageError("--run takes a regular expression (ECMAScript syntax)");
  }
  return selected;
}

}  // namespace

std::string DescribeOutcome(const Decision& decision) {
  if (decision.allowed) return "allowed";
  return "refused: " + Printable(decision.error) + " " + List(MessageIds(decision));
}

// Loads the documents once, then decides, compares, explains and counts the selected cases one
// after the other before a report is written. Returns 0 or 1 for the suite; a suite that cannot be
// run leaves as an exception.
int RunTest(const Options& options, std::ostream& out) {
  // The caller must have made sure that a file was given: front() on an empty vector is undefined.
  const std::string& file = options.files.front();
  const CasesFile cases = ReadCasesFile(file);
  AuthorizationSettings settings;
  settings.metadataFiles = cases.metadataFiles;
  settings.privilegeFiles = cases.privilegeFiles;
  settings.noAuthenticationScheme = cases.noAuthenticationScheme;
  settings.anonymousOperations = cases.anonymousOperations;
  // Fixed at 1, because at this level a refusal also tells what was missing, which the explanation
  // of a failed case needs.
  settings.detail = 1;
  settings.logger = MakeLogger(options.logLevel);
  const Authorization authorization = BuildAuthorization(settings);

  // A suite that runs nothing proves nothing: it is an error, not a pass.
  if (cases.cases.empty()) throw ToolError(Printable(file) + ": the suite holds no case");
  const std::vector<const TestCase*> selected = Selected(cases, options);
  if (selected.empty()) {
    throw ToolError(Printable(file) + ": --run matched none of the " +
                    std::to_string(cases.cases.size()) + " cases");
  }

  // One counter for the whole run: it starts from what the model holds and gathers what the cases
  // exercise.
  Coverage coverage(*authorization.model);
  SuiteResult suite;
  suite.file = file;
  const auto suiteStart = std::chrono::steady_clock::now();
  for (const TestCase* c : selected) {
    Call call;
    call.interfaceName = c->interfaceName;
    call.methodName = c->methodName;
    call.hasUser = c->hasUser;
    call.user = c->user;
    call.input = c->input;
    call.requireUser = c->requireUser;

    CaseResult result;
    result.testCase = *c;
    const auto start = std::chrono::steady_clock::now();
    // The clock is read directly around Decide, so a case's time leaves out comparing, explaining
    // and counting.
    result.decision = Decide(authorization, call);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.failure = Differences(*c, result.decision);
    result.explanation = ExplainDecision(authorization, call, result.decision);
    result.explanationLines = ExplanationLines(result.explanation);
    coverage.Record(call, result.explanation);
    // The conditional picks one of the two counters itself, not a copy, and the increment applies
    // to that one.
    ++(result.passed() ? suite.passed : suite.failed);
    // Moves the result away, so whatever reads it, coverage and counters included, has to come
    // before.
    suite.cases.push_back(std::move(result));
  }
  // Spans the whole loop, explanations and coverage included, so it exceeds the sum of the cases'
  // times.
  suite.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - suiteStart).count();
  // Coverage is counted in every run; this flag only tells the report whether it was asked for.
  suite.hasCoverage = options.coverage;
  suite.coverage = coverage.Report();
  suite.coverage.hasThreshold = options.hasThreshold;
  suite.coverage.threshold = options.threshold;

  ReportSettings report;
  report.explainAll = options.explain;
  report.coverageAsJson = options.coverageFormat == "json";
  if (options.format == "tap") {
    WriteTapReport(suite, report, out);
  } else if (options.format == "junit") {
    WriteJunitReport(suite, report, out);
  } else if (options.format == "json") {
    WriteJsonReport(suite, report, out);
  } else {
    // Any other format value ends here, so a new format needs a branch of its own above.
    WriteTextReport(suite, report, out);
  }
  // Failed cases decide the exit status first; the threshold matters only when none failed.
  if (suite.failed != 0) return 1;
  return suite.coverage.BelowThreshold() ? 1 : 0;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
