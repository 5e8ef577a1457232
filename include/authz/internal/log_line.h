// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// LogLine writes one diagnostic line to an optional logger.
#ifndef AUTHZ_INTERNAL_LOG_LINE_H_
#define AUTHZ_INTERNAL_LOG_LINE_H_

#include <memory>
#include <utility>

#include "framework/logger.h"

namespace Zeto::Authz {

// Writes `pieces` as one line at `level`. Nothing is formatted when there is
// no logger or it declines the level.
template <typename... Pieces>
inline void LogLine(const std::shared_ptr<Log::Logger>& logger, int level,
                    const Pieces&... pieces) {
  if (!logger) return;
  if (std::unique_ptr<Log::LogRecord> record = logger->GetRecord(level)) {
    (record->GetStream() << ... << pieces);
  }
}

// Writes one line at `level` by calling `write(stream)`, and only when the
// line is written: for texts that are costly to make.
template <typename Write>
inline void LogLineWith(const std::shared_ptr<Log::Logger>& logger, int level, Write&& write) {
  if (!logger) return;
  if (std::unique_ptr<Log::LogRecord> record = logger->GetRecord(level)) {
    write(record->GetStream());
  }
}

}  // namespace Zeto::Authz
#endif  // AUTHZ_INTERNAL_LOG_LINE_H_
