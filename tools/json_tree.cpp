// SPDX-License-Identifier: Apache-2.0
#include "json_tree.h"

#include <cstddef>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Builds the tree from the reader's events. Open arrays and objects wait on
// a stack of pointers into their parents, which never move while a child is
// open because only the innermost open node grows.
class TreeBuilder {
 public:
  explicit TreeBuilder(JsonNode& root) : root_(root) {}

  bool Null() { return Add(JsonNode()); }
  bool Bool(bool b) {
    JsonNode node;
    node.kind = JsonNode::Kind::Boolean;
    node.boolean = b;
    return Add(std::move(node));
  }
  // Numbers arrive as raw text (kParseNumbersAsStringsFlag); the typed
  // callbacks are never used but the reader's interface requires them.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    JsonNode node;
    node.kind = JsonNode::Kind::Number;
    node.text.assign(str, length);
    return Add(std::move(node));
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(str, length)) return false;
    JsonNode node;
    node.kind = JsonNode::Kind::String;
    node.text.assign(str, length);
    return Add(std::move(node));
  }
  bool StartObject() { return Open(JsonNode::Kind::Object); }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(str, length)) return false;
    pendingKey_.assign(str, length);
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    open_.pop_back();
    return true;
  }
  bool StartArray() { return Open(JsonNode::Kind::Array); }
  bool EndArray(rapidjson::SizeType) {
    open_.pop_back();
    return true;
  }

  bool TooDeep() const { return tooDeep_; }
  bool LoneSurrogate() const { return loneSurrogate_; }

 private:
  // Places `node` in the innermost open container (or as the root) and
  // returns where it now lives.
  JsonNode* Place(JsonNode&& node) {
    if (open_.empty()) {
      root_ = std::move(node);
      return &root_;
    }
    JsonNode& parent = *open_.back();
    if (parent.kind == JsonNode::Kind::Array) {
      parent.elements.push_back(std::move(node));
      return &parent.elements.back();
    }
    parent.members.emplace_back(std::move(pendingKey_), std::move(node));
    pendingKey_.clear();
    return &parent.members.back().second;
  }
  bool Add(JsonNode&& node) {
    Place(std::move(node));
    return true;
  }
  bool Open(JsonNode::Kind kind) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep_ = true;
      return false;
    }
    JsonNode node;
    node.kind = kind;
    open_.push_back(Place(std::move(node)));
    return true;
  }

  // The reader refuses an escaped high surrogate without its low half, but
  // turns an escaped low surrogate without its high half ("\udc00") into the
  // three bytes of a surrogate, which are not UTF-8: they start with 0xED
  // followed by 0xA0 to 0xBF, which well-encoded input never holds.
  bool HoldsSurrogate(const char* str, rapidjson::SizeType length) {
    for (rapidjson::SizeType i = 0; i + 1 < length; ++i) {
      const unsigned char lead = static_cast<unsigned char>(str[i]);
      const unsigned char next = static_cast<unsigned char>(str[i + 1]);
      if (lead == 0xED && next >= 0xA0 && next <= 0xBF) {
        loneSurrogate_ = true;
        return true;
      }
    }
    return false;
  }

  JsonNode& root_;
  std::vector<JsonNode*> open_;
  std::string pendingKey_;
  bool tooDeep_ = false;
  bool loneSurrogate_ = false;
};

// Line and column (both from 1) of the byte at `offset`.
std::string Place(const std::string& text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

const JsonNode* JsonNode::Find(const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool ParseJson(const std::string& text, JsonNode& root, std::string& error) {
  root = JsonNode();
  // The reader takes a NUL byte for the end of the text; JSON never has one.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    error = "a NUL byte at " + Place(text, nul);
    return false;
  }
  TreeBuilder builder(root);
  rapidjson::Reader reader;
  // A stream bounded by the text's length: RapidJSON's string stream steps
  // past the terminating NUL when a multi-byte character is cut off at the
  // end of the text, and would read beyond it.
  rapidjson::MemoryStream stream(text.data(), text.size());
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseIterativeFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result) return true;
  root = JsonNode();
  if (builder.TooDeep()) {
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
            Place(text, result.Offset());
  } else if (builder.LoneSurrogate()) {
    error = LowerFirst(
                rapidjson::GetParseError_En(rapidjson::kParseErrorStringUnicodeSurrogateInvalid)) +
            " at " + Place(text, result.Offset());
  } else {
    error = LowerFirst(rapidjson::GetParseError_En(result.Code())) + " at " +
            Place(text, result.Offset());
  }
  return false;
}

const char* KindName(JsonNode::Kind kind) {
  switch (kind) {
    case JsonNode::Kind::Null:
      return "null";
    case JsonNode::Kind::Boolean:
      return "a boolean";
    case JsonNode::Kind::Number:
      return "a number";
    case JsonNode::Kind::String:
      return "a string";
    case JsonNode::Kind::Array:
      return "an array";
    case JsonNode::Kind::Object:
      return "an object";
  }
  return "a value";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
