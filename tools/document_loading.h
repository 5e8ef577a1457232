// SPDX-License-Identifier: Apache-2.0
// Loading the two kinds of documents with the library's own loaders, and the
// counts that the check subcommands report for them.
#ifndef TOOLS_DOCUMENT_LOADING_H_
#define TOOLS_DOCUMENT_LOADING_H_

#include <cstddef>
#include <fstream>
#include <list>
#include <memory>
#include <string>

#include "authz/authz_info.h"
#include "authz/privilege_map.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Opens `path` for reading; a ToolError ("PATH: cannot read: <reason>")
// when it is missing, a directory or unreadable.
void OpenDocument(const std::string& path, std::ifstream& stream);

// The whole content of the file at `path`; a ToolError when it cannot be
// read.
std::string ReadDocumentText(const std::string& path);

// Loads the metadata document at `path` into `model`. The loader's result;
// its messages are appended to `messages`.
bool LoadMetadata(std::istream& stream, const std::shared_ptr<AuthzInfo>& model,
                  const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages);

// Loads the user-privilege document into `map`.
bool LoadPrivileges(std::istream& stream, PrivilegeMap& map, std::list<BaseMessage>& messages);

// "<id>: <default text>" of each message, joined by "; ".
std::string JoinMessages(const std::list<BaseMessage>& messages);

// Throws the ToolError for a document at `path` that does not load:
// "PATH: the <kind> does not load: <messages>".
[[noreturn]] void FailToLoad(const std::string& path, const char* kind,
                             const std::list<BaseMessage>& messages);

struct MetadataCounts {
  std::size_t packages = 0;
  std::size_t operations = 0;
  std::size_t parameterPaths = 0;
  std::size_t packageSchemes = 0;
  std::size_t serviceSchemes = 0;
  std::size_t operationSchemes = 0;
};
MetadataCounts CountMetadata(const AuthzInfo& model);

struct PrivilegeCounts {
  std::size_t objects = 0;
  std::size_t users = 0;   // distinct user names
  std::size_t grants = 0;  // privilege names over all objects and users
};
PrivilegeCounts CountPrivileges(const PrivilegeMap& map);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_DOCUMENT_LOADING_H_
