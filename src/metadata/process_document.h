// SPDX-License-Identifier: Apache-2.0
// ProcessDocument is the root step shared by the loader's entry points: it
// checks the parse result and the root, then reads the "privilege" section
// and after it the "authentication" section, whatever their order in the
// text.
#ifndef AUTHZ_SRC_METADATA_PROCESS_DOCUMENT_H_
#define AUTHZ_SRC_METADATA_PROCESS_DOCUMENT_H_

#include <list>
#include <memory>

#include <rapidjson/document.h>

#include "authz/authz_info.h"
#include "framework/logger.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

bool ProcessDocument(const rapidjson::Document& document, const std::shared_ptr<AuthzInfo>& info,
                     const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages);

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_METADATA_PROCESS_DOCUMENT_H_
