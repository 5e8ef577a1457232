// SPDX-License-Identifier: Apache-2.0
// JsonNode is the tool's own reading of a JSON text: every value with its
// kind, objects with their members in document order (duplicates kept, so
// that they can be reported), and numbers as their literal text, so that an
// integral number and a fractional one stay apart and nothing is rounded
// before the caller decides what the number becomes.
#ifndef TOOLS_JSON_TREE_H_
#define TOOLS_JSON_TREE_H_

#include <string>
#include <utility>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Tool {

struct JsonNode {
  enum class Kind { Null, Boolean, Number, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;                // a string's content, or a number's literal
  std::vector<JsonNode> elements;  // arrays
  std::vector<std::pair<std::string, JsonNode>> members;  // objects, in document order

  // The first member named `name`, or null.
  const JsonNode* Find(const std::string& name) const;
};

// How deep arrays and objects may nest in any document the tool reads.
constexpr int kMaxJsonDepth = 200;

// Parses `text` as one strict JSON value (UTF-8, nothing but blanks after
// it). On failure returns false and sets `error` to the reason and place
// ("missing a comma or '}' after an object member at line 3, column 7"),
// never quoting the text itself.
bool ParseJson(const std::string& text, JsonNode& root, std::string& error);

// The name of a kind for error messages ("an object", "a string", ...).
const char* KindName(JsonNode::Kind kind);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_JSON_TREE_H_
