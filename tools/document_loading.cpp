// SPDX-License-Identifier: Apache-2.0
#include "document_loading.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "authz/authz_data_json_parser.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "printable.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Reads documents, passes them to the library's loaders, words the failures as ToolError and
// counts what was loaded. OpenDocument prepares the stream that ReadDocumentText drains, and the
// two Load functions take such a stream and hand back the loader's result and messages. FailToLoad
// turns those messages into one error text through JoinMessages. The counting functions read a
// model or map without changing it.
void OpenDocument(const std::string& path, std::ifstream& stream) {
  std::error_code status;
  // Checked first because opening a directory as a file can succeed on some platforms. The
  // error_code overload does not throw: for a missing path it gives false, and the open below
  // reports the reason.
  if (std::filesystem::is_directory(path, status)) {
    throw ToolError(Printable(path) + ": cannot read: it is a directory");
  }
  // Cleared so that a value left by an earlier call is not reported as the reason; a stream need
  // not set errno, hence the fallback text.
  errno = 0;
  stream.open(path, std::ios::in | std::ios::binary);
  if (!stream.is_open()) {
    // Saved at once, since building the message may change errno.
    const int reason = errno;
    throw ToolError(Printable(path) + ": cannot read: " +
                    (reason != 0 ? std::strerror(reason) : "cannot open the file"));
  }
}

std::string ReadDocumentText(const std::string& path) {
  std::ifstream stream;
  OpenDocument(path, stream);
  std::ostringstream content;
  // An empty file sets failbit on content, not on stream, so it comes back as an empty string.
  content << stream.rdbuf();
  if (stream.bad()) throw ToolError(Printable(path) + ": cannot read");
  return content.str();
}

bool LoadMetadata(std::istream& stream, const std::shared_ptr<AuthzInfo>& model,
                  const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages) {
  return Metadata::LoadAuthzInfoMetadata::Load(stream, model, logger, messages);
}

bool LoadPrivileges(std::istream& stream, PrivilegeMap& map, std::list<BaseMessage>& messages) {
  return AuthzDataJsonParser::Load(stream, map, messages);
}

std::string JoinMessages(const std::list<BaseMessage>& messages) {
  std::string joined;
  for (const BaseMessage& message : messages) {
    if (!joined.empty()) joined += "; ";
    joined += Printable(message.id) + ": " + Printable(message.defaultMessage);
  }
  return joined;
}

void FailToLoad(const std::string& path, const char* kind, const std::list<BaseMessage>& messages) {
  std::string reason = Printable(path) + ": the " + kind + " does not load";
  reason += messages.empty() ? std::string(" (the loader gave no message)")
                             : ": " + JoinMessages(messages);
  throw ToolError(reason);
}

MetadataCounts CountMetadata(const AuthzInfo& model) {
  MetadataCounts counts;
  counts.packages = model.packages.size();
  for (const Package& package : model.packages) {
    counts.operations += package.methods.size();
    for (const auto& method : package.methods) {
      counts.parameterPaths += method.second.paramPrivileges.size();
    }
  }
  counts.packageSchemes = model.authnSchemas.packageSchemes.size();
  counts.serviceSchemes = model.authnSchemas.serviceSchemes.size();
  counts.operationSchemes = model.authnSchemas.operationSchemes.size();
  return counts;
}

// The map goes from object to user to privilege names. One user holding two privileges on one
// object and one on another gives objects 2, users 1 and grants 3.
PrivilegeCounts CountPrivileges(const PrivilegeMap& map) {
  PrivilegeCounts counts;
  std::set<std::string> users;
  counts.objects = map.size();
  for (const auto& object : map) {
    for (const auto& user : object.second) {
      users.insert(user.first);
      counts.grants += user.second.size();
    }
  }
  counts.users = users.size();
  return counts;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
