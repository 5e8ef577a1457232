// SPDX-License-Identifier: Apache-2.0
// What the linter's checks share: the documents as parsed, the findings
// collected so far, and what the metadata documents declare where (so that
// a check over all documents can point at the declaration it is about).
#ifndef LINT_LINT_CONTEXT_H_
#define LINT_LINT_CONTEXT_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authz/lint/finding.h"
#include "authz/lint/linter.h"
#include "authz/lint/source_document.h"
#include "authz/package.h"
#include "lint/closest_name.h"
#include "lint/json_tree.h"

namespace Zeto {
namespace Authz {
namespace Lint {

struct LintedDocument {
  LintedDocument(const SourceDocument& document, std::size_t position)
      : source(&document), order(position), positions(document.text) {}

  const SourceDocument* source;
  std::size_t order;  // place among all documents, for ordering findings
  TextPositions positions;
  JsonTree tree;
  bool parsed = false;
  std::size_t errors = 0;  // errors found in this document
};

// A key or text as the loaders read it: up to its first NUL.
inline std::string LoaderText(const std::string& text) { return text.substr(0, text.find('\0')); }

// `text` between double quotes, as messages name things.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The first member of `object` whose key, read as the loaders read it, is
// `name` (the loaders' lookup); null when there is none.
const JsonMember* FirstMember(const JsonValue& object, const char* name);

// A member path: names from the root joined by " / ".
inline std::string Child(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + " / " + name;
}
inline std::string Element(const std::string& path, std::size_t position) {
  return Child(path, "[" + std::to_string(position) + "]");
}

class FindingSink {
 public:
  void Add(LintedDocument& document, std::size_t offset, const std::string& path, const char* id,
           Severity severity, std::string message);
  // The findings ordered by document, then by place, then as added.
  std::vector<Finding> Take();

 private:
  struct Entry {
    std::size_t order;
    std::size_t offset;
    std::size_t sequence;
    Finding finding;
  };
  std::vector<Entry> entries_;
};

// The "json-type" error for a value of a type the loader does not take
// where `expected` ("an array of strings") is needed.
void AddWrongType(FindingSink& sink, LintedDocument& document, const JsonValue& value,
                  const std::string& path, const std::string& expected);

// Where a name is declared or used in a metadata document.
struct Mention {
  LintedDocument* document = nullptr;
  std::size_t offset = 0;
  std::string path;
  // "FILE:LINE" of the mention, for messages about another place.
  std::string Where() const;
};

// One field segment of a parameter path.
struct SegmentUse {
  std::string segment;
  std::string fullPath;  // the member name, method name included
  Mention mention;
};

// What the metadata documents declare, each name with its first mention in
// each document (only the component the loader reads counts).
struct DocumentDeclarations {
  std::map<std::string, Mention> packages;            // from interface keys and "default" keys
  std::map<std::string, Mention> interfaces;          // interface keys
  std::map<std::string, Mention> defaults;            // "default" keys
  std::map<std::string, Mention> levelKeys[3];        // "operations", "services", "packages" keys
  std::map<std::string, Mention> requiredPrivileges;  // privilege names in privilege arrays
  std::vector<SegmentUse> segments;
};

// The names of the three levels, indexed like SchemaLevel.
extern const char* const kLevelNames[3];

// Checks one metadata document on its own and records its declarations.
void CheckMetadataDocument(LintedDocument& document, const LintOptions& options, FindingSink& sink,
                           DocumentDeclarations& declarations, SuggestionBudget& budget);

// What a user-privilege document grants, each with its first mention.
struct Grants {
  std::map<std::string, Mention> privileges;  // privilege names
  struct Object {
    std::string id;
    Mention mention;
  };
  std::vector<Object> objects;  // every "obj", in document order
};

// Checks one user-privilege document on its own and records its grants.
void CheckPrivilegeDocument(LintedDocument& document, FindingSink& sink, Grants& grants);

// Whether the two values of `tree` hold the same JSON (member order and
// duplicates count). Iterative.
bool SameJson(const JsonTree& tree, std::uint32_t a, std::uint32_t b);

// Whether two packages hold the same defaults and operations (names aside).
bool SamePackage(const Package& a, const Package& b);

// Parses the document into its tree; a syntax error becomes a finding.
// False when the document did not parse.
bool ParseDocument(LintedDocument& document, FindingSink& sink);

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // LINT_LINT_CONTEXT_H_
