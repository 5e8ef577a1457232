// SPDX-License-Identifier: Apache-2.0
// check-metadata and check-privileges: load each file on its own and report
// the loader's messages, where a document that does not load goes wrong, and
// what the file holds. An unreadable file is reported and the run goes on.
#include <iostream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authz/lint/linter.h"
#include "commands.h"
#include "document_loading.h"
#include "framework/logger.h"
#include "log_destination.h"
#include "printable.h"
#include "source_text.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintMessages(std::ostream& out, const std::string& path,
                   const std::list<BaseMessage>& messages) {
  for (const BaseMessage& message : messages) {
    out << Printable(path) << ": " << Printable(message.id) << ": "
        << Printable(message.defaultMessage) << "\n";
  }
}

// The text of `path`, or false after a line on standard error naming why it
// cannot be read; the run goes on with the next file.
bool ReadOrReport(const std::string& path, std::string& text) {
  try {
    text = ReadSourceText(path);
    return true;
  } catch (const ToolError& error) {
    std::cout.flush();
    std::cerr << "zeto-authz: " << error.what() << "\n";
    return false;
  }
}

// Where a document that does not load goes wrong: the linter's findings of
// its JSON syntax and types, with line and column.
void PrintPlaces(std::ostream& out, const std::string& path, const std::string& text,
                 bool metadata) {
  const std::vector<Lint::SourceDocument> document = {{path, text}};
  const std::vector<Lint::Finding> findings =
      metadata ? Lint::LintDocuments(document, {}) : Lint::LintDocuments({}, document);
  for (const Lint::Finding& finding : findings) {
    if (finding.id.compare(0, 5, "json-") != 0 && finding.id != "missing-member") continue;
    if (finding.severity != Lint::Severity::Error) continue;
    out << Printable(FindingText(finding)) << "\n";
  }
}

}  // namespace

int RunCheckMetadata(const Options& options, std::ostream& out) {
  const std::shared_ptr<Log::Logger> logger = MakeLogger(options.logLevel);
  bool allLoaded = true;
  bool allRead = true;
  for (const std::string& path : options.files) {
    std::string text;
    if (!ReadOrReport(path, text)) {
      allRead = false;
      continue;
    }
    auto model = std::make_shared<AuthzInfo>();
    model->authnSchemas.noAuthenticationScheme = options.noAuthenticationScheme;
    std::list<BaseMessage> messages;
    std::istringstream stream(text);
    const bool loaded = LoadMetadata(stream, model, logger, messages);
    allLoaded = allLoaded && loaded;
    PrintMessages(out, path, messages);
    if (!loaded) PrintPlaces(out, path, text, true);
    const MetadataCounts counts = CountMetadata(*model);
    out << Printable(path) << ": " << (loaded ? "loaded" : "failed to load")
        << (loaded ? ": " : ", kept: ") << Count(counts.packages, "package", "packages") << ", "
        << Count(counts.operations, "operation", "operations") << ", "
        << Count(counts.parameterPaths, "parameter path", "parameter paths") << ", "
        << Count(counts.packageSchemes + counts.serviceSchemes + counts.operationSchemes,
                 "scheme entry", "scheme entries")
        << " (" << counts.packageSchemes << " package, " << counts.serviceSchemes << " service, "
        << counts.operationSchemes << " operation)\n";
  }
  if (!allRead) return kExitError;
  return allLoaded ? 0 : 1;
}

int RunCheckPrivileges(const Options& options, std::ostream& out) {
  bool allLoaded = true;
  bool allRead = true;
  for (const std::string& path : options.files) {
    std::string text;
    if (!ReadOrReport(path, text)) {
      allRead = false;
      continue;
    }
    PrivilegeMap map;
    std::list<BaseMessage> messages;
    std::istringstream stream(text);
    const bool loaded = LoadPrivileges(stream, map, messages);
    allLoaded = allLoaded && loaded;
    PrintMessages(out, path, messages);
    if (!loaded) PrintPlaces(out, path, text, false);
    const PrivilegeCounts counts = CountPrivileges(map);
    out << Printable(path) << ": " << (loaded ? "loaded" : "failed to load")
        << (loaded ? ": " : ", kept: ") << Count(counts.objects, "object", "objects") << ", "
        << Count(counts.users, "user", "users") << ", " << Count(counts.grants, "grant", "grants")
        << "\n";
  }
  if (!allRead) return kExitError;
  return allLoaded ? 0 : 1;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
