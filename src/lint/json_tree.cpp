// SPDX-License-Identifier: Apache-2.0
#include "lint/json_tree.h"

#include <algorithm>
#include <utility>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// Builds the tree from the reader's events. The reader reports a value
// after its last character; its start is found by looking back from there
// in the text, which is in memory.
class TreeBuilder {
 public:
  // Offsets come from the stream's position and are looked up in `text`, so both must cover the
  // same bytes.
  TreeBuilder(const std::string& text, const rapidjson::MemoryStream& stream, JsonTree& tree)
      : text_(text), stream_(stream), tree_(tree) {}

  bool Null() { return Scalar(JsonKind::Null, 4); }
  bool Bool(bool b) {
    if (!Scalar(JsonKind::Boolean, b ? 4 : 5)) return false;
    // Scalar has just appended the value, so it is the last one.
    tree_.values.back().boolean = b;
    return true;
  }
  // The number events drop the converted value; Number copies the literal from the text, so no
  // digits are lost.
  bool Int(int) { return Number(); }
  bool Uint(unsigned) { return Number(); }
  bool Int64(int64_t) { return Number(); }
  bool Uint64(uint64_t) { return Number(); }
  bool Double(double) { return Number(); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return Number(); }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    const std::size_t end = stream_.Tell();
    JsonValue value;
    value.kind = JsonKind::String;
    value.text.assign(str, length);
    value.offset = OpeningQuote(end);
    value.end = end;
    Place(std::move(value));
    return true;
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    // Kept until the value's event, when Place takes it. A container is placed as it opens, before
    // its own keys arrive, so one pending key is enough.
    pendingKey_.assign(str, length);
    pendingKeyOffset_ = OpeningQuote(stream_.Tell());
    return true;
  }
  bool StartObject() { return Open(JsonKind::Object); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(JsonKind::Array); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  bool Scalar(JsonKind kind, std::size_t length) {
    const std::size_t end = stream_.Tell();
    JsonValue value;
    value.kind = kind;
    value.offset = end >= length ? end - length : 0;
    value.end = end;
    Place(std::move(value));
    return true;
  }
  bool Number() {
    const std::size_t end = stream_.Tell();
    std::size_t start = end;
    // Walks back over the characters a number can hold. In [1,-2.5e3] the reader stands at 9 after
    // the last number, and the walk stops at the comma, giving offset 3.
    while (start > 0) {
      const char c = text_[start - 1];
      if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') break;
      --start;
    }
    JsonValue value;
    value.kind = JsonKind::Number;
    value.text.assign(text_, start, end - start);
    value.offset = start;
    value.end = end;
    Place(std::move(value));
    return true;
  }
  // The offset of the quote that opens the string whose closing quote ends
  // just before `end`: the nearest earlier quote not escaped by a backslash.
  std::size_t OpeningQuote(std::size_t end) const {
    if (end < 2) return 0;
    std::size_t i = end - 1;  // the closing quote
    while (i > 0) {
      --i;
      if (text_[i] != '"') continue;
      // An odd run of backslashes means the quote is escaped and belongs to the content. In "a\"b"
      // the quote at 3 has one before it and is passed over; the one at 0 has none and opens the
      // string.
      std::size_t backslashes = 0;
      while (i > backslashes && text_[i - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) return i;
    }
    return 0;
  }
  // The offset of the bracket the reader is at: the iterative reader
  // reports a bracket before it takes it, the recursive one after.
  std::size_t Bracket(char bracket) const {
    const std::size_t at = stream_.Tell();
    if (at < text_.size() && text_[at] == bracket) return at;
    return at > 0 ? at - 1 : 0;
  }
  void Place(JsonValue&& value) {
    const auto index = static_cast<std::uint32_t>(tree_.values.size());
    tree_.values.push_back(std::move(value));
    // Only the root is placed while no container is open.
    if (open_.empty()) return;
    // Fetched after push_back, which may move the values; for the same reason open_ holds indices
    // and not pointers.
    JsonValue& parent = tree_.values[open_.back()];
    if (parent.kind == JsonKind::Array) {
      parent.elements.push_back(index);
    } else {
      JsonMember member;
      member.key = std::move(pendingKey_);
      member.keyOffset = pendingKeyOffset_;
      member.value = index;
      parent.members.push_back(std::move(member));
      pendingKey_.clear();
    }
  }
  bool Open(JsonKind kind) {
    JsonValue value;
    value.kind = kind;
    value.offset = Bracket(kind == JsonKind::Object ? '{' : '[');
    // Taken before Place, which appends the value in this very slot. The index is pushed after
    // Place, or the container would become its own parent.
    const auto index = static_cast<std::uint32_t>(tree_.values.size());
    Place(std::move(value));
    open_.push_back(index);
    return true;
  }
  bool Close() {
    JsonValue& value = tree_.values[open_.back()];
    value.end = Bracket(value.kind == JsonKind::Object ? '}' : ']') + 1;
    open_.pop_back();
    return true;
  }

  const std::string& text_;
  const rapidjson::MemoryStream& stream_;
  JsonTree& tree_;
  std::vector<std::uint32_t> open_;
  std::string pendingKey_;
  std::size_t pendingKeyOffset_ = 0;
};

// Fits RapidJSON's sentence into a longer message: "Invalid value." becomes "invalid value".
std::string Reason(rapidjson::ParseErrorCode code) {
  std::string text = rapidjson::GetParseError_En(code);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

bool ParseJsonTree(const std::string& text, JsonTree& tree, JsonParseFailure& failure,
                   std::size_t& rest) {
  tree.values.clear();
  rapidjson::MemoryStream stream(text.data(), text.size());
  TreeBuilder builder(text, stream, tree);
  rapidjson::Reader reader;
  // Stopping when done leaves text after the root for the caller to judge; the iterative parser
  // keeps deep nesting off the call stack.
  constexpr unsigned kFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (!result) {
    // Drops the part built before the error; `rest` is left as it was.
    tree.values.clear();
    failure.offset = result.Offset();
    failure.reason = Reason(result.Code());
    return false;
  }
  rest = stream.Tell();
  return true;
}

const char* JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Boolean:
      return "a boolean";
    case JsonKind::Number:
      return "a number";
    case JsonKind::String:
      return "a string";
    case JsonKind::Array:
      return "an array";
    case JsonKind::Object:
      return "an object";
  }
  return "a value";
}

// Scans the text once, so that Locate need not count from the start each time. The text is kept by
// reference and must outlive this object.
TextPositions::TextPositions(const std::string& text) : text_(text) {
  lineStarts_.push_back(0);
  blockCharacters_.push_back(0);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') lineStarts_.push_back(i + 1);
    // UTF-8 continuation bytes do not start a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    // A text of exactly 512 bytes gets entries for 0, 256 and 512, so the offset just past its end
    // has one too.
    if ((i + 1) % kBlock == 0) blockCharacters_.push_back(characters);
  }
}

std::size_t TextPositions::CharactersBefore(std::size_t offset) const {
  std::size_t characters = blockCharacters_[offset / kBlock];
  // Counts at most 255 bytes: for offset 600 it starts from the entry for 512.
  for (std::size_t i = offset - offset % kBlock; i < offset; ++i) {
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++characters;
  }
  return characters;
}

void TextPositions::Locate(std::size_t offset, std::size_t& line, std::size_t& column) const {
  // An offset past the end is reported at the end.
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const std::size_t index = static_cast<std::size_t>(next - lineStarts_.begin()) - 1;
  line = index + 1;
  column = CharactersBefore(offset) - CharactersBefore(lineStarts_[index]) + 1;
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
