// SPDX-License-Identifier: Apache-2.0
// ParsedMetadata holds one metadata document parsed by ParseStream. The
// document keeps its parse result (error code and byte offset), so a failed
// parse is recorded here and not reported otherwise.
#ifndef AUTHZ_METADATA_PARSED_METADATA_H_
#define AUTHZ_METADATA_PARSED_METADATA_H_

#include <memory>
#include <string>

#include <rapidjson/document.h>

namespace Zeto {
namespace Authz {
namespace Metadata {

struct ParsedMetadata {
  // A new, empty document with its own allocator and default capacities.
  ParsedMetadata() : document(std::make_unique<rapidjson::Document>()) {}

  std::unique_ptr<rapidjson::Document> document;
  std::string source;  // free for the caller; this library leaves it empty and never reads it
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_PARSED_METADATA_H_
