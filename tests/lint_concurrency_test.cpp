// SPDX-License-Identifier: Apache-2.0
// The linter and the formatter keep no state: threads that lint and format
// at once (a service checking its documents while another starts) get the
// same results as one thread alone.
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authz/lint/formatter.h"
#include "authz/lint/linter.h"

namespace {

using Zeto::Authz::Lint::FindingText;
using Zeto::Authz::Lint::FormatDocument;
using Zeto::Authz::Lint::LintDocuments;

std::string ReadFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

std::string Report(const std::string& metadata, const std::string& grants) {
  std::string report;
  for (const auto& finding :
       LintDocuments({{"m.json", metadata}, {"n.json", metadata}}, {{"p.json", grants}})) {
    report += FindingText(finding) + "\n";
  }
  return report + FormatDocument({"m.json", metadata}).text;
}

TEST(LintConcurrencyTest, ThreadsGetTheResultsOfOneThread) {
  const std::string metadata = ReadFile("../examples/shop/authz-metadata.json");
  const std::string grants = ReadFile("../examples/shop/privileges.json");
  ASSERT_FALSE(metadata.empty());
  const std::string expected = Report(metadata, grants);
  std::vector<std::string> reports(8);
  std::vector<std::thread> threads;
  for (std::string& report : reports) {
    threads.emplace_back([&report, &metadata, &grants] {
      for (int i = 0; i < 10; ++i) report = Report(metadata, grants);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& report : reports) EXPECT_EQ(expected, report);
}

}  // namespace
