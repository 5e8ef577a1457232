// LogLine writes one diagnostic line to an optional logger.
#ifndef AUTHZ_LOG_LINE_H_
#define AUTHZ_LOG_LINE_H_

#include <memory>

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

}  // namespace Zeto::Authz
#endif  // AUTHZ_LOG_LINE_H_
