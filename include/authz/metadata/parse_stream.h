// SPDX-License-Identifier: Apache-2.0
// ParseStream parses a whole stream into a new ParsedMetadata. The root value
// may be followed by whitespace only: other text after it is recorded as a
// parse error (root not singular), as is an empty or whitespace-only stream.
#ifndef AUTHZ_METADATA_PARSE_STREAM_H_
#define AUTHZ_METADATA_PARSE_STREAM_H_

#include <istream>
#include <list>
#include <memory>

#include "authz/export.h"
#include "authz/metadata/parsed_metadata.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

// Never reports failure itself: the returned document records the parse
// result. `messages` is not used. The stream is read to its end on success.
AUTHZ_EXPORT std::shared_ptr<ParsedMetadata> ParseStream(std::istream& stream,
                                                         std::list<BaseMessage>& messages);

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_PARSE_STREAM_H_
