// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/parse_stream.h"

#include <rapidjson/reader.h>

#include "json/istream_reader.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

std::shared_ptr<ParsedMetadata> ParseStream(std::istream& stream, std::list<BaseMessage>&) {
  auto metadata = std::make_shared<ParsedMetadata>();
  // Strict JSON to the end of the stream; the explicit parse stack keeps
  // deep nesting off the call stack.
  // Deliberate (see doc/design.md): parsing is iterative (deep nesting).
  constexpr unsigned kFlags = rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag;
  Detail::IStreamReader reader(stream);
  metadata->document->ParseStream<kFlags>(reader);
  return metadata;
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
