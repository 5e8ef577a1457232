// SPDX-License-Identifier: Apache-2.0
#include "lint/lint_context.h"

#include <algorithm>
#include <utility>

namespace Zeto {
namespace Authz {
namespace Lint {

// Gives the checks their common tools: parsing a document into its tree, looking up and comparing
// values, and gathering findings. ParseDocument comes first, as it fills the tree; findings are
// then added by byte offset, which the sink turns into line and column. Take hands them out sorted
// and leaves the sink empty.
const char* const kLevelNames[3] = {"operations", "services", "packages"};

// Of duplicate keys the first counts; null when there is none. The pointer leads into the object's
// own member list.
const JsonMember* FirstMember(const JsonValue& object, const char* name) {
  for (const JsonMember& member : object.members) {
    if (LoaderText(member.key) == name) return &member;
  }
  return nullptr;
}

void FindingSink::Add(LintedDocument& document, std::size_t offset, const std::string& path,
                      const char* id, Severity severity, std::string message) {
  Entry entry;
  entry.order = document.order;
  entry.offset = offset;
  // The order of adding breaks ties in Take, as std::sort may swap equal entries.
  entry.sequence = entries_.size();
  entry.finding.id = id;
  entry.finding.severity = severity;
  entry.finding.message = std::move(message);
  entry.finding.file = document.source->name;
  entry.finding.path = path;
  document.positions.Locate(offset, entry.finding.line, entry.finding.column);
  // Warnings are not counted.
  if (severity == Severity::Error) ++document.errors;
  entries_.push_back(std::move(entry));
}

std::vector<Finding> FindingSink::Take() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.sequence < b.sequence;
  });
  std::vector<Finding> findings;
  findings.reserve(entries_.size());
  for (Entry& entry : entries_) findings.push_back(std::move(entry.finding));
  entries_.clear();
  return findings;
}

void AddWrongType(FindingSink& sink, LintedDocument& document, const JsonValue& value,
                  const std::string& path, const std::string& expected) {
  sink.Add(document, value.offset, path, "json-type", Severity::Error,
           "expected " + expected + ", found " + JsonKindName(value.kind) + ": the load fails");
}

std::string Mention::Where() const {
  std::size_t line = 0;
  std::size_t column = 0;
  document->positions.Locate(offset, line, column);
  return document->source->name + ":" + std::to_string(line);
}

// Compares with a list of pending pairs, so deep nesting does not recurse. Member order and number
// spelling count: {"a":1,"b":2} differs from {"b":2,"a":1}, and 1 from 1.0; offsets are ignored.
bool SameJson(const JsonTree& tree, std::uint32_t a, std::uint32_t b) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{a, b}};
  while (!pending.empty()) {
    // Both references lead into the tree, so they outlast the pop and the additions to `pending`.
    const JsonValue& x = tree.at(pending.back().first);
    const JsonValue& y = tree.at(pending.back().second);
    pending.pop_back();
    if (x.kind != y.kind || x.boolean != y.boolean || x.text != y.text ||
        x.members.size() != y.members.size() || x.elements.size() != y.elements.size()) {
      return false;
    }
    for (std::size_t i = 0; i < x.members.size(); ++i) {
      if (x.members[i].key != y.members[i].key) return false;
      pending.emplace_back(x.members[i].value, y.members[i].value);
    }
    for (std::size_t i = 0; i < x.elements.size(); ++i) {
      pending.emplace_back(x.elements[i], y.elements[i]);
    }
  }
  return true;
}

// False on a syntax error only; text after the root is a warning and the tree can still be used.
bool ParseDocument(LintedDocument& document, FindingSink& sink) {
  JsonParseFailure failure;
  std::size_t rest = 0;
  const std::string& text = document.source->text;
  if (!ParseJsonTree(text, document.tree, failure, rest)) {
    sink.Add(document, failure.offset, "", "json-syntax", Severity::Error,
             "the document is not valid JSON: " + failure.reason);
    return false;
  }
  document.parsed = true;
  // For "{} x" the root ends at 2 and the finding points at 3.
  const std::size_t after = text.find_first_not_of(" \t\r\n", rest);
  if (after != std::string::npos) {
    sink.Add(document, after, "", "json-trailing-text", Severity::Warning,
             "text after the document's root value is never read");
  }
  return true;
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
