// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_json.h"

#include <cstddef>
#include <string>
#include <vector>

#include "authz/internal/utf8.h"

namespace Zeto {
namespace Authz {
namespace Observe {
namespace {

// Writes a decision record as JSON by appending to the caller's string, with keys in a fixed
// order. AppendDecisionMembers leaves out the outer braces, so DecisionJson can wrap the members
// alone and the decision log can put its own in front. Texts from the record go through
// AppendJsonString for escaping, while filter, outcome, verdict and source names go in as they
// stand. The helpers that add a member start with a comma, so one must already precede it.
void AppendRequirements(std::string& out, const char* name, const AuthzInfo* model,
                        const std::vector<MethodCollectionPrivilege>& requirements) {
  out += ",\"";
  out += name;
  out += "\":[";
  bool first = true;
  for (const MethodCollectionPrivilege& requirement : requirements) {
    if (!first) out += ',';
    first = false;
    out += "{\"object\":";
    AppendJsonString(out, requirement.objectId);
    out += ",\"privileges\":[";
    // A null privilege set is written as an empty array, just like an empty set.
    if (requirement.privileges) {
      bool firstName = true;
      for (const std::string& privilege : *requirement.privileges) {
        if (!firstName) out += ',';
        firstName = false;
        AppendJsonString(out, privilege);
      }
    }
    out += "],\"source\":\"";
    // The source is worked out against the model passed in, so a candidate's requirements need the
    // candidate's own model.
    const RequirementSource source = SourceOf(model, requirement);
    out += SourceName(source);
    out += '"';
    if (source == RequirementSource::Path) {
      out += ",\"path\":";
      AppendJsonString(out, requirement.path);
    }
    out += '}';
  }
  out += ']';
}

void AppendMember(std::string& out, const char* name, std::string_view value) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, value);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the test below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Detail::Utf8SequenceLength(text.data() + i, text.size() - i);
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.data() + i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void AppendDecisionMembers(std::string& out, const DecisionRecord& record) {
  // The only member written without a leading comma, so it has to stay first.
  out += "\"filter\":\"";
  out += FilterName(record.filter);
  out += '"';
  AppendMember(out, "operation", record.operation);
  // The key is present either way, with null standing for an empty user.
  if (record.user.empty()) {
    out += ",\"user\":null";
  } else {
    AppendMember(out, "user", record.user);
  }
  out += ",\"outcome\":\"";
  out += OutcomeName(record.outcome);
  out += "\",\"verdict\":\"";
  out += VerdictName(record);
  out += '"';
  if (!IsForwarding(record.outcome)) AppendMember(out, "reason", record.reasonId);
  // A null pointer leaves the key out, whereas an empty list is written as [].
  if (record.requirements != nullptr) {
    AppendRequirements(out, "requirements", record.model, *record.requirements);
  }
  if (record.missing != nullptr) AppendRequirements(out, "missing", record.model, *record.missing);
  out += ",\"elapsedNs\":";
  out += std::to_string(record.elapsed.count());
  if (const CandidateDecision* candidate = record.candidate) {
    out += ",\"candidate\":{\"direction\":\"";
    // Taken from the outcome in force, not the candidate's, by the same rule as in
    // DecisionCounters.
    out += IsForwarding(record.outcome) ? "newly_refused" : "newly_allowed";
    out += "\",\"outcome\":\"";
    out += OutcomeName(candidate->outcome);
    out += '"';
    if (!IsForwarding(candidate->outcome)) AppendMember(out, "reason", candidate->reasonId);
    if (candidate->requirements != nullptr) {
      AppendRequirements(out, "requirements", candidate->model, *candidate->requirements);
    }
    if (candidate->missing != nullptr) {
      AppendRequirements(out, "missing", candidate->model, *candidate->missing);
    }
    out += '}';
  }
}

std::string DecisionJson(const DecisionRecord& record) {
  std::string out = "{";
  AppendDecisionMembers(out, record);
  out += '}';
  return out;
}

}  // namespace Observe
}  // namespace Authz
}  // namespace Zeto
