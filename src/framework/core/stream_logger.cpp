// SPDX-License-Identifier: Apache-2.0
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

#include "framework/logger.h"

namespace Zeto {
namespace Log {
namespace {

// Shared by the logger and its records, so that a record outliving the
// logger still writes safely.
struct Sink {
  explicit Sink(std::ostream& out) : out(out) {}
  // Not owned: the stream must outlive the logger and all its records.
  std::ostream& out;
  // Keeps lines from records that end on different threads from mixing.
  std::mutex mutex;
};

// Collects one line in memory and writes it, with its newline, when the record is destroyed.
class StreamLogRecord final : public LogRecord {
 public:
  explicit StreamLogRecord(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}
  ~StreamLogRecord() override {
    line_ << '\n';
    // The text is made before the lock is taken, so other records wait only for the write and
    // flush.
    const std::string text = line_.str();
    std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->out.write(text.data(), static_cast<std::streamsize>(text.size()));
    sink_->out.flush();
  }
  std::ostream& GetStream() override { return line_; }

 private:
  std::shared_ptr<Sink> sink_;
  std::ostringstream line_;
};

class StreamLogger final : public Logger {
 public:
  StreamLogger(std::ostream& out, int minimumLevel)
      : sink_(std::make_shared<Sink>(out)), minimumLevel_(minimumLevel) {}
  std::unique_ptr<LogRecord> GetRecord(int level) override {
    // Callers must expect null: with a minimum of 2, level 1 gives no record and level 2 gives
    // one.
    if (level < minimumLevel_) return nullptr;
    return std::make_unique<StreamLogRecord>(sink_);
  }

 private:
  std::shared_ptr<Sink> sink_;
  int minimumLevel_;
};

}  // namespace

LogRecord::~LogRecord() = default;
Logger::~Logger() = default;

std::shared_ptr<Logger> MakeStreamLogger(std::ostream& out, int minimumLevel) {
  return std::make_shared<StreamLogger>(out, minimumLevel);
}

}  // namespace Log
}  // namespace Zeto
