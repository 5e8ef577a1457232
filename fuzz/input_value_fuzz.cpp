// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the tool's reading of a call's input (--input, and a case's
// "input"), given any text. For every input:
//  - nothing is thrown; a value comes back exactly when no error is set;
//  - the tool's JSON reader accepts exactly what RapidJSON accepts as one
//    strict, well-encoded JSON text, short of the nesting limit, of NUL bytes
//    and of escaped surrogates without their other half, which it refuses;
//  - a value read writes back (in the same encoding) into a text that reads
//    as the same value, secrets, blobs and doubles included;
//  - an error depends on the shape of the input only, never on the content
//    of its strings (other than base64), and quotes none of them: the same
//    input with every such string replaced gives the same error, which never
//    holds the replacement.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>

#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "fuzz_check.h"
#include "input_value.h"
#include "json_tree.h"
#include "value_equality.h"

namespace {

using Zeto::Authz::Tool::JsonNode;
using Zeto::Data::DataValuePtr;

std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::string Double(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::string literal = text;
  if (literal.find_first_of(".eE") == std::string::npos) literal += ".0";
  return literal;
}

template <typename Element, typename Write>
std::string Array(const std::vector<Element>& elements, Write write) {
  std::string text = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i != 0) text += ",";
    text += write(elements[i]);
  }
  return text + "]";
}

std::string Kind(const char* key, const std::string& json) {
  return std::string("{\"") + key + "\":" + json + "}";
}

// The value written in the input encoding.
std::string Encode(const DataValuePtr& value);

std::string Fields(const Zeto::Data::CompoundValue& compound) {
  std::string text = "{";
  for (const auto& field : compound.GetFields()) {
    if (text.size() > 1) text += ",";
    text += Quote(field.first) + ":" + Encode(field.second);
  }
  return text + "}";
}

std::string Encode(const DataValuePtr& value) {
  const Zeto::Data::DataValue& v = *value;
  using namespace Zeto::Data;
  if (dynamic_cast<const VoidValue*>(&v) != nullptr) return Kind("$void", "null");
  if (const auto* x = dynamic_cast<const IntegerValue*>(&v)) return std::to_string(x->GetValue());
  if (const auto* x = dynamic_cast<const DoubleValue*>(&v)) return Double(x->GetValue());
  if (const auto* x = dynamic_cast<const BooleanValue*>(&v))
    return x->GetValue() ? "true" : "false";
  if (const auto* x = dynamic_cast<const StringValue*>(&v)) return Quote(x->GetValue());
  if (const auto* x = dynamic_cast<const SecretValue*>(&v))
    return Kind("$secret", Quote(x->GetValue()));
  if (const auto* x = dynamic_cast<const BlobValue*>(&v)) {
    return Kind("$blob", Quote(Base64(x->GetValue())));
  }
  if (const auto* x = dynamic_cast<const OptionalValue*>(&v)) {
    return x->IsSet() ? Kind("$optional", Encode(x->GetValue())) : "null";
  }
  if (const auto* x = dynamic_cast<const ListValue*>(&v)) {
    return Array(x->GetElements(), [](const DataValuePtr& e) { return Encode(e); });
  }
  const auto quote = [](const std::string& e) { return Quote(e); };
  if (const auto* x = dynamic_cast<const ListValueString*>(&v)) {
    return Kind("$strings", Array(x->GetElements(), quote));
  }
  if (const auto* x = dynamic_cast<const ListValueSecret*>(&v)) {
    return Kind("$secrets", Array(x->GetElements(), quote));
  }
  if (const auto* x = dynamic_cast<const ListValueBlob*>(&v)) {
    return Kind("$blobs",
                Array(x->GetElements(), [](const std::string& e) { return Quote(Base64(e)); }));
  }
  if (const auto* x = dynamic_cast<const ListValueLong*>(&v)) {
    return Kind("$longs", Array(x->GetElements(), [](int64_t e) { return std::to_string(e); }));
  }
  if (const auto* x = dynamic_cast<const ListValueDouble*>(&v)) {
    return Kind("$doubles", Array(x->GetElements(), [](double e) { return Double(e); }));
  }
  if (const auto* x = dynamic_cast<const ListValueBool*>(&v)) {
    std::vector<bool> elements = x->GetElements();
    return Kind("$booleans",
                Array(elements, [](bool e) { return std::string(e ? "true" : "false"); }));
  }
  if (const auto* x = dynamic_cast<const ErrorValue*>(&v)) return Kind("$error", Fields(*x));
  if (const auto* x = dynamic_cast<const StructValue*>(&v)) return Fields(*x);
  FUZZ_CHECK(false, "a value of an unknown kind: " + v.ToString());
  return "";
}

const std::string kReplacement = "\x7f<replaced>\x7f";

// Replaces every string whose content the encoding does not read (all but
// base64 texts) with kReplacement.
void Replace(JsonNode& node, bool base64) {
  if (node.kind == JsonNode::Kind::String && !base64) node.text = kReplacement;
  for (JsonNode& element : node.elements) Replace(element, base64);
  const bool special =
      node.members.size() == 1 && !node.members[0].first.empty() && node.members[0].first[0] == '$';
  for (auto& member : node.members) {
    Replace(member.second, special && (member.first == "$blob" || member.first == "$blobs"));
  }
}

bool SurrogateIn(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) <= 0xBF) {
      return true;
    }
  }
  return false;
}

// Whether a string or a name of the document holds an escaped surrogate
// without its other half, which RapidJSON lets through as bytes that are not
// UTF-8, and the tool refuses.
bool HoldsSurrogate(const rapidjson::Value& value) {
  if (value.IsString()) return SurrogateIn(value.GetString(), value.GetStringLength());
  if (value.IsArray()) {
    for (const auto& element : value.GetArray()) {
      if (HoldsSurrogate(element)) return true;
    }
  }
  if (value.IsObject()) {
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
      if (HoldsSurrogate(member->name) || HoldsSurrogate(member->value)) return true;
    }
  }
  return false;
}

int Depth(const rapidjson::Value& value) {
  int deepest = 0;
  if (value.IsArray()) {
    for (const auto& element : value.GetArray()) deepest = std::max(deepest, Depth(element));
    return deepest + 1;
  }
  if (value.IsObject()) {
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
      deepest = std::max(deepest, Depth(member->value));
    }
    return deepest + 1;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  DataValuePtr value;
  try {
    value = Zeto::Authz::Tool::ParseInputValue(text, error);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("the input reader threw: ") + e.what());
  }
  FUZZ_CHECK((value == nullptr) == !error.empty(), "a value with the error '" + error + "'");

  JsonNode json;
  std::string reason;
  const bool parsed = Zeto::Authz::Tool::ParseJson(text, json, reason);
  if (text.find('\0') == std::string::npos) {
    rapidjson::Document document;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    document.ParseStream<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(
        bytes);
    if (parsed) FUZZ_CHECK(!document.HasParseError(), "a text RapidJSON refuses is read as JSON");
    if (!document.HasParseError() && Depth(document) <= Zeto::Authz::Tool::kMaxJsonDepth &&
        !HoldsSurrogate(document)) {
      FUZZ_CHECK(parsed, "JSON that RapidJSON reads is refused: " + reason);
    }
  } else {
    FUZZ_CHECK(!parsed, "a text with a NUL byte is read as JSON");
  }
  FUZZ_CHECK(parsed || value == nullptr, "a value from a text that is not JSON");

  if (value) {
    const std::string written = Encode(value);
    std::string again;
    const DataValuePtr reread = Zeto::Authz::Tool::ParseInputValue(written, again);
    FUZZ_CHECK(reread && Zeto::Fuzz::SameValue(value, reread),
               "the value does not read back from " + written + ": " + again);
  } else if (parsed) {
    Replace(json, false);
    std::string replacedError;
    const DataValuePtr replaced = Zeto::Authz::Tool::ToInputValue(json, "input", replacedError);
    FUZZ_CHECK(!replaced && replacedError == error, "the error depends on a string's content: '" +
                                                        error + "' and '" + replacedError + "'");
    FUZZ_CHECK(error.find("<replaced>") == std::string::npos, "the error quotes a string");
  }
  return 0;
}
