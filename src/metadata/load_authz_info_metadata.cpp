// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/load_authz_info_metadata.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "json/istream_reader.h"
#include "metadata/process_document.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

bool LoadAuthzInfoMetadata::Load(std::istream& stream, const std::shared_ptr<AuthzInfo>& info,
                                 const std::shared_ptr<Log::Logger>& logger,
                                 std::list<BaseMessage>& messages) {
  // Stop after the root value, leaving the rest of the stream unread; the
  // explicit parse stack keeps deep nesting off the call stack.
  // Deliberate (see doc/design.md): parsing is iterative (deep nesting).
  constexpr unsigned kFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
  rapidjson::Document document;
  Detail::IStreamReader reader(stream);
  document.ParseStream<kFlags>(reader);
  return ProcessDocument(document, info, logger, messages);
}

bool LoadAuthzInfoMetadata::Load(std::istream& stream, const std::shared_ptr<AuthzInfo>& info,
                                 const std::shared_ptr<Log::Logger>& logger) {
  std::list<BaseMessage> messages;
  return Load(stream, info, logger, messages);
}

bool LoadAuthzInfoMetadata::Load(Provider::Metadata::ParsedMetadata& metadata,
                                 const std::shared_ptr<AuthzInfo>& info,
                                 const std::shared_ptr<Log::Logger>& logger,
                                 std::list<BaseMessage>& messages) {
  // Deliberate (see doc/design.md): no document is a parse error.
  if (!metadata.document) {
    // Nothing was parsed into this holder: the same outcome as an empty text.
    rapidjson::Document unparsed;
    unparsed.Parse("");
    return ProcessDocument(unparsed, info, logger, messages);
  }
  return ProcessDocument(*metadata.document, info, logger, messages);
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
