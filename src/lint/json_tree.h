// SPDX-License-Identifier: Apache-2.0
// JsonTree is the linter's and the formatter's reading of a JSON text: every
// value with its kind, its literal text (for numbers) or content (for
// strings), and the byte offset where it starts; objects keep their members
// in document order, duplicates included, each with the offset of its key.
// The values live in one flat array and refer to each other by index, so
// neither building nor destroying a tree recurses, however deep the text
// nests.
#ifndef LINT_JSON_TREE_H_
#define LINT_JSON_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Lint {

enum class JsonKind { Null, Boolean, Number, String, Array, Object };

struct JsonMember {
  std::string key;
  std::size_t keyOffset = 0;
  std::uint32_t value = 0;  // index into JsonTree::values
};

struct JsonValue {
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  std::string text;  // a string's content, a number's literal
  std::size_t offset = 0;
  std::size_t end = 0;                  // just after the value's last character
  std::vector<JsonMember> members;      // objects
  std::vector<std::uint32_t> elements;  // arrays
};

struct JsonTree {
  std::vector<JsonValue> values;  // values[0] is the root once parsed
  const JsonValue& root() const { return values.front(); }
  const JsonValue& at(std::uint32_t index) const { return values[index]; }
};

struct JsonParseFailure {
  std::size_t offset = 0;
  std::string reason;  // "missing a comma or '}' after an object member"
};

// Parses the first JSON value of `text` as the loaders do (RapidJSON, the
// stop-when-done flag): false with the failure's offset and reason on a
// syntax error. `rest` receives the offset just after the root value.
bool ParseJsonTree(const std::string& text, JsonTree& tree, JsonParseFailure& failure,
                   std::size_t& rest);

// "an object", "a string", ...
const char* JsonKindName(JsonKind kind);

// Lines and columns (both from 1) of byte offsets in one text; the column
// counts UTF-8 characters.
class TextPositions {
 public:
  explicit TextPositions(const std::string& text);
  void Locate(std::size_t offset, std::size_t& line, std::size_t& column) const;

 private:
  static constexpr std::size_t kBlock = 256;
  // The characters in text_[0, offset).
  std::size_t CharactersBefore(std::size_t offset) const;

  const std::string& text_;
  std::vector<std::size_t> lineStarts_;
  std::vector<std::size_t> blockCharacters_;  // characters before each block of kBlock bytes
};

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // LINT_JSON_TREE_H_
