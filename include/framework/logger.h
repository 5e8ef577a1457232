// SPDX-License-Identifier: Apache-2.0
// Logging: a Logger hands out one LogRecord per line at a numeric level (0
// traces, 1 decisions, 3 errors), or none when that level is not written.
// Whatever is streamed into the record's stream is one line; destroying the
// record ends it.
#ifndef FRAMEWORK_LOGGER_H_
#define FRAMEWORK_LOGGER_H_

#include <memory>
#include <ostream>

#include "framework/export.h"

namespace Zeto {
namespace Log {

class ZETO_EXPORT LogRecord {
 public:
  virtual std::ostream& GetStream() = 0;
  virtual ~LogRecord();
};

class ZETO_EXPORT Logger {
 public:
  // A record for one line at `level`, or null when nothing is written there.
  virtual std::unique_ptr<LogRecord> GetRecord(int level) = 0;
  virtual ~Logger();
};

// A logger that writes every line of `minimumLevel` or above to `out`, each
// whole line at once, so that lines of concurrent calls never interleave.
// `out` must outlive the logger.
ZETO_EXPORT std::shared_ptr<Logger> MakeStreamLogger(std::ostream& out, int minimumLevel);

}  // namespace Log
}  // namespace Zeto
#endif  // FRAMEWORK_LOGGER_H_
