// SPDX-License-Identifier: Apache-2.0
// DecisionLog is a ready observer that writes one JSON object per line to a
// caller's stream, for every decision: "id" (unique within the log: a
// prefix, "-" and a sequence number in hex), "time" (UTC, RFC 3339 with
// microseconds) and the members of the record (see decision_json.h).
//
// The line is formatted on the calling thread without any lock; only the one
// write of the whole line is serialised, so lines never interleave. User
// names and object identifiers are the only call data in a line: no other
// input value and no secret. The stream must outlive the log; a stream that
// fails (or throws) loses lines, never a call.
#ifndef AUTHZ_OBSERVE_DECISION_LOG_H_
#define AUTHZ_OBSERVE_DECISION_LOG_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

#include "authz/export.h"
#include "authz/observe/decision_observer.h"
#include "authz/observe/decision_record.h"

namespace Zeto {
namespace Authz {
namespace Observe {

struct DecisionLogOptions {
  // The first part of every id; empty: the time the log was made, in hex
  // nanoseconds, so that ids of successive runs differ.
  std::string idPrefix;
  // Flush the stream after each line (a file tailed by a collector).
  bool flushEachLine = false;
};

class AUTHZ_EXPORT DecisionLog : public DecisionObserver {
 public:
  explicit DecisionLog(std::ostream& out, DecisionLogOptions options = DecisionLogOptions());

  // Zeto::Authz::Observe::DecisionObserver
  void OnDecision(const DecisionRecord& record) override;

  DecisionLog(const DecisionLog&) = delete;
  DecisionLog& operator=(const DecisionLog&) = delete;
  ~DecisionLog() override;

 private:
  std::ostream& out_;
  const bool flushEachLine_;
  std::string idPrefix_;
  std::atomic<std::uint64_t> nextId_{0};
  std::mutex writeMutex_;  // held for the one write of a formatted line
};

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_OBSERVE_DECISION_LOG_H_
