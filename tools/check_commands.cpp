// SPDX-License-Identifier: Apache-2.0
// check-metadata and check-privileges: load each file on its own and report
// the loader's messages and what the file holds.
#include <fstream>
#include <list>
#include <memory>
#include <string>

#include "commands.h"
#include "document_loading.h"
#include "framework/logger.h"
#include "log_destination.h"
#include "printable.h"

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

// Every file is opened before any is loaded, so that an unreadable one stops
// the run before anything is reported.
std::list<std::ifstream> OpenAll(const std::vector<std::string>& paths) {
  std::list<std::ifstream> streams(paths.size());
  auto stream = streams.begin();
  for (const std::string& path : paths) OpenDocument(path, *stream++);
  return streams;
}

}  // namespace

int RunCheckMetadata(const Options& options, std::ostream& out) {
  std::list<std::ifstream> streams = OpenAll(options.files);
  const std::shared_ptr<Log::Logger> logger = MakeLogger(options.logLevel);
  bool allLoaded = true;
  auto stream = streams.begin();
  for (const std::string& path : options.files) {
    auto model = std::make_shared<AuthzInfo>();
    model->authnSchemas.noAuthenticationScheme = options.noAuthenticationScheme;
    std::list<BaseMessage> messages;
    const bool loaded = LoadMetadata(*stream++, model, logger, messages);
    allLoaded = allLoaded && loaded;
    PrintMessages(out, path, messages);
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
  return allLoaded ? 0 : 1;
}

int RunCheckPrivileges(const Options& options, std::ostream& out) {
  std::list<std::ifstream> streams = OpenAll(options.files);
  bool allLoaded = true;
  auto stream = streams.begin();
  for (const std::string& path : options.files) {
    PrivilegeMap map;
    std::list<BaseMessage> messages;
    const bool loaded = LoadPrivileges(*stream++, map, messages);
    allLoaded = allLoaded && loaded;
    PrintMessages(out, path, messages);
    const PrivilegeCounts counts = CountPrivileges(map);
    out << Printable(path) << ": " << (loaded ? "loaded" : "failed to load")
        << (loaded ? ": " : ", kept: ") << Count(counts.objects, "object", "objects") << ", "
        << Count(counts.users, "user", "users") << ", " << Count(counts.grants, "grant", "grants")
        << "\n";
  }
  return allLoaded ? 0 : 1;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
