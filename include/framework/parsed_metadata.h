// SPDX-License-Identifier: Apache-2.0
// The framework's holder of a metadata document it has already parsed; the
// document records its own parse result.
#ifndef FRAMEWORK_PARSED_METADATA_H_
#define FRAMEWORK_PARSED_METADATA_H_

#include <memory>
#include <string>

#include <rapidjson/document.h>

namespace Zeto {
namespace Provider {
namespace Metadata {

struct ParsedMetadata {
  std::unique_ptr<rapidjson::Document> document = std::make_unique<rapidjson::Document>();
  std::string source;  // where the document came from, for the framework's own use
};

}  // namespace Metadata
}  // namespace Provider
}  // namespace Zeto
#endif  // FRAMEWORK_PARSED_METADATA_H_
