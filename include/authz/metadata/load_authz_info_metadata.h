// SPDX-License-Identifier: Apache-2.0
// LoadAuthzInfoMetadata loads one authorization metadata document into a
// caller's AuthzInfo: the "privilege" section appends packages, then the
// "authentication" section adds scheme lists for names not yet present.
// Several documents may be loaded into the same model; nothing stored is
// rolled back when a later step fails. Bad input never throws: the result is
// false, with a level-3 line and messages appended to `messages`.
//
// `info` must not be null; `logger` may be null (then nothing is logged and
// everything else behaves the same). Not safe to run on one model from
// several threads at once, nor while the model is being read.
#ifndef AUTHZ_METADATA_LOAD_AUTHZ_INFO_METADATA_H_
#define AUTHZ_METADATA_LOAD_AUTHZ_INFO_METADATA_H_

#include <istream>
#include <list>
#include <memory>

#include "authz/authz_info.h"
#include "authz/export.h"
#include "framework/logger.h"
#include "framework/parsed_metadata.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Metadata {

struct AUTHZ_EXPORT LoadAuthzInfoMetadata {
  // Parses the stream up to the end of its root value, leaving whatever
  // follows unread and unchecked, and loads the document.
  static bool Load(std::istream& stream, const std::shared_ptr<AuthzInfo>& info,
                   const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages);

  // The same, with the messages discarded.
  static bool Load(std::istream& stream, const std::shared_ptr<AuthzInfo>& info,
                   const std::shared_ptr<Log::Logger>& logger);

  // Loads a document the framework has already parsed; a parse error
  // recorded in it (or a holder without a document) fails the load.
  static bool Load(Provider::Metadata::ParsedMetadata& metadata,
                   const std::shared_ptr<AuthzInfo>& info,
                   const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages);
};

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_LOAD_AUTHZ_INFO_METADATA_H_
