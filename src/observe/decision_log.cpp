// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "authz/observe/decision_json.h"

namespace Zeto {
namespace Authz {
namespace Observe {
namespace {

void AppendHex(std::string& out, std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  out += text;
}

// UTC, RFC 3339, with microseconds: 2026-12-24T07:15:58.123456Z.
void AppendTime(std::string& out, std::chrono::system_clock::time_point now) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  long fraction = static_cast<long>(micros % 1000000);
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
  out += text;
}

}  // namespace

DecisionLog::DecisionLog(std::ostream& out, DecisionLogOptions options)
    : out_(out), flushEachLine_(options.flushEachLine), idPrefix_(std::move(options.idPrefix)) {
  if (idPrefix_.empty()) {
    AppendHex(idPrefix_,
              static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count()));
  }
}

DecisionLog::~DecisionLog() = default;

void DecisionLog::OnDecision(const DecisionRecord& record) {
  // Formatted here, on the calling thread, outside any lock.
  std::string line;
  line.reserve(256);
  line += "{\"id\":\"";
  line += idPrefix_;
  line += '-';
  AppendHex(line, nextId_.fetch_add(1, std::memory_order_relaxed));
  line += "\",\"time\":\"";
  AppendTime(line, std::chrono::system_clock::now());
  line += "\",";
  AppendDecisionMembers(line, record);
  line += "}\n";

  // A failing stream loses the line; it must not break the call that is
  // being decided, so nothing the stream throws leaves here.
  try {
    std::lock_guard<std::mutex> lock(writeMutex_);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (flushEachLine_) out_.flush();
  } catch (...) {
  }
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
