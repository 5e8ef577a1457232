// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the linter of documents, given any metadata document and,
// after a line "---", any user-privilege document. For every input:
//  - nothing is thrown, and linting the same documents again gives the same
//    findings;
//  - every finding has an id and a message, names one of the documents, and
//    the metadata document's findings come before the privilege document's;
//  - a document that does not load has at least one error: the linter never
//    passes what a service would refuse to start on.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/lint/finding.h"
#include "authz/lint/linter.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "fuzz_check.h"

namespace {

using Zeto::Authz::Lint::Finding;
using Zeto::Authz::Lint::SourceDocument;

constexpr const char kNoAuthentication[] = "com.example.noauth";

std::vector<Finding> Lint(const std::vector<SourceDocument>& metadata,
                          const std::vector<SourceDocument>& privileges) {
  Zeto::Authz::Lint::LintOptions options;
  options.noAuthenticationScheme = kNoAuthentication;
  try {
    return Zeto::Authz::Lint::LintDocuments(metadata, privileges, options);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("the linter threw: ") + e.what());
  }
  return {};
}

bool MetadataLoads(const std::string& text) {
  auto model = std::make_shared<Zeto::Authz::AuthzInfo>();
  model->authnSchemas.noAuthenticationScheme = kNoAuthentication;
  std::istringstream stream(text);
  return Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(stream, model, nullptr);
}

bool PrivilegesLoad(const std::string& text) {
  Zeto::Authz::PrivilegeMap map;
  std::istringstream stream(text);
  return Zeto::Authz::AuthzDataJsonParser::Load(stream, map);
}

bool ErrorIn(const std::vector<Finding>& findings, const std::string& file) {
  for (const Finding& finding : findings) {
    if (finding.file == file && finding.severity == Zeto::Authz::Lint::Severity::Error) {
      return true;
    }
  }
  return false;
}

std::string Texts(const std::vector<Finding>& findings) {
  std::string texts;
  for (const Finding& finding : findings) texts += Zeto::Authz::Lint::FindingText(finding) + "\n";
  return texts.empty() ? "(no finding)" : texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = text.find("\n---\n");
  const SourceDocument metadata{"metadata.json", text.substr(0, separator)};
  std::vector<SourceDocument> privileges;
  if (separator != std::string::npos) {
    privileges.push_back({"privileges.json", text.substr(separator + 5)});
  }

  const std::vector<Finding> findings = Lint({metadata}, privileges);
  bool inPrivileges = false;
  for (const Finding& finding : findings) {
    FUZZ_CHECK(!finding.id.empty() && !finding.message.empty(),
               "a finding without id or message: " + Zeto::Authz::Lint::FindingText(finding));
    const bool privilegeFinding = finding.file == "privileges.json";
    FUZZ_CHECK(privilegeFinding || finding.file == "metadata.json",
               "a finding names the file '" + finding.file + "'");
    FUZZ_CHECK(privilegeFinding || !inPrivileges,
               "findings out of document order:\n" + Texts(findings));
    inPrivileges = inPrivileges || privilegeFinding;
  }
  FUZZ_CHECK(MetadataLoads(metadata.text) || ErrorIn(findings, metadata.name),
             "a metadata document that does not load passes the linter:\n" + Texts(findings));
  if (!privileges.empty()) {
    FUZZ_CHECK(PrivilegesLoad(privileges[0].text) || ErrorIn(findings, privileges[0].name),
               "a privilege document that does not load passes the linter:\n" + Texts(findings));
  }

  const std::vector<Finding> again = Lint({metadata}, privileges);
  FUZZ_CHECK(Texts(again) == Texts(findings), "linting again differs:\n" + Texts(again));
  return 0;
}
