// SPDX-License-Identifier: Apache-2.0
#include "input_value.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "base64.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "printable.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

using ValuePtr = std::shared_ptr<const Data::DataValue>;

// A literal without fraction or exponent is integral.
bool IsIntegralLiteral(const std::string& literal) {
  // The test looks at spelling, not value: "12" is integral, while "12.0" and "1e3" are not,
  // although both are whole numbers.
  return literal.find_first_of(".eE") == std::string::npos;
}

// errno is cleared first because strtoll sets it on overflow but does not reset it on success, so
// an old ERANGE would refuse a good number. The end pointer must reach the last character, which
// refuses a partly read literal. "9223372036854775807" passes, one more fails, and `value` is left
// untouched on failure.
bool ToInteger(const std::string& literal, int64_t& value) {
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(literal.c_str(), &end, 10);
  if (errno == ERANGE || end != literal.c_str() + literal.size()) return false;
  value = static_cast<int64_t>(parsed);
  return true;
}

// "1e400" makes strtod return infinity and is refused, while "1e-400" yields a value at or near
// zero and is accepted. Unlike ToInteger, this writes `value` even when it returns false, so
// callers must test the result before using it.
bool ToDouble(const std::string& literal, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(literal.c_str(), &end);
  if (end != literal.c_str() + literal.size()) return false;
  return !std::isinf(value);  // underflow rounds towards zero, overflow is refused
}

// The key comes from the document, so it passes through Printable before it becomes part of a
// message.
std::string Member(const std::string& where, const std::string& key) {
  return where + "." + Printable(key);
}

// Indexes count from 0, so the third element of "input.ids" is "input.ids[2]".
std::string Element(const std::string& where, std::size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

// Turns a tree of JsonNode into values by recursion. A null ValuePtr means failure throughout:
// Fail sets the error where the problem is found, and the callers above pass the null on without
// touching the text, so the message keeps the innermost place. The first failure ends the whole
// conversion. Recursion goes as deep as the tree does, which ParseJson bounds with kMaxJsonDepth.
class Converter {
 public:
  explicit Converter(std::string& error) : error_(error) {}

  // `where` grows by one step with each level, so a failure can name its place without the tree
  // holding links to parents. A JSON null becomes an unset optional, not a null pointer, since a
  // null pointer stands for failure here.
  ValuePtr Convert(const JsonNode& json, const std::string& where) {
    switch (json.kind) {
      case JsonNode::Kind::Null:
        return Data::OptionalValue::GetInstance();
      case JsonNode::Kind::Boolean:
        return Data::BooleanValue::GetInstance(json.boolean);
      case JsonNode::Kind::Number:
        return Number(json.text, where);
      case JsonNode::Kind::String:
        return Data::StringValue::GetInstance(json.text);
      case JsonNode::Kind::Array: {
        auto list = Data::ListValue::GetInstance();
        list->Reserve(json.elements.size());
        for (std::size_t i = 0; i < json.elements.size(); ++i) {
          ValuePtr element = Convert(json.elements[i], Element(where, i));
          // A failing element abandons the list built so far; its error is already set.
          if (!element) return nullptr;
          list->Append(std::move(element));
        }
        return list;
      }
      case JsonNode::Kind::Object:
        return Object(json, where);
    }
    // Reached only when `kind` holds none of the enumerators, because each case above returns.
    return Fail(where, "unsupported JSON value");
  }

 private:
  // Returns a null ValuePtr so that a caller can set the error and leave in one statement. Fields
  // returns bool and therefore calls this for the error alone.
  ValuePtr Fail(const std::string& where, const std::string& reason) {
    error_ = where + ": " + reason;
    return nullptr;
  }

  // The spelling picks the type: 5 becomes an integer and 5.0 a double. An integral literal too
  // large for 64 bits is an error and does not fall back to a double, which could silently round
  // it.
  ValuePtr Number(const std::string& literal, const std::string& where) {
    if (IsIntegralLiteral(literal)) {
      int64_t value = 0;
      if (!ToInteger(literal, value)) {
        return Fail(where, "integral number outside the 64-bit integer range");
      }
      return Data::IntegerValue::GetInstance(value);
    }
    double value = 0;
    if (!ToDouble(literal, value)) return Fail(where, "number outside the range of a double");
    return Data::DoubleValue::GetInstance(value);
  }

  // Looks for a "$" key before building anything, so the position of such a key does not matter:
  // {"a": 1, "$void": null} is refused just as the reverse order is. A repeated "$" key is refused
  // too, because the tree keeps duplicates and the member count is then 2. An empty key counts as
  // an ordinary field name.
  ValuePtr Object(const JsonNode& json, const std::string& where) {
    for (const auto& member : json.members) {
      if (!member.first.empty() && member.first[0] == '$') {
        if (json.members.size() != 1) {
          return Fail(where,
                      "\"" + Printable(member.first) + "\" must be the only member of its object");
        }
        return Special(member.first, member.second, where);
      }
    }
    auto structure = Data::StructValue::GetInstance(std::string());
    if (!Fields(json, where, *structure)) return nullptr;
    return structure;
  }

  // Fills a compound the caller has created, for plain structures and for "$error" alike. It does
  // not look for "$" keys at its own level, so {"$error": {"$x": 1}} gives the error value a field
  // named "$x". On false the compound may be partly filled and must be dropped.
  bool Fields(const JsonNode& json, const std::string& where, Data::CompoundValue& compound) {
    std::set<std::string> seen;
    for (const auto& member : json.members) {
      // The name is checked before the value is converted, so a duplicate is reported at the
      // enclosing object even if its second value is bad as well.
      if (!seen.insert(member.first).second) {
        Fail(where, "field \"" + Printable(member.first) + "\" given twice");
        return false;
      }
      ValuePtr field = Convert(member.second, Member(where, member.first));
      if (!field) return false;
      compound.SetField(member.first, std::move(field));
    }
    return true;
  }

  // Expects the sole member of an object, which Object has checked. A new kind needs a branch here
  // and its name in the list of known kinds in the last message.
  ValuePtr Special(const std::string& key, const JsonNode& json, const std::string& where) {
    const std::string inner = where + "." + Printable(key);
    if (key == "$optional") {
      // The payload may be of any kind, including another special object. {"$optional": null}
      // gives a set optional that holds an unset one, which differs from a bare null.
      ValuePtr held = Convert(json, inner);
      if (!held) return nullptr;
      return Data::OptionalValue::GetInstance(std::move(held));
    }
    if (key == "$secret") {
      if (json.kind != JsonNode::Kind::String) return Expected(where, key, "a string", json);
      return Data::SecretValue::GetInstance(json.text);
    }
    if (key == "$blob") {
      std::string bytes;
      if (json.kind != JsonNode::Kind::String) return Expected(where, key, "a base64 string", json);
      // The message leaves out the text that failed to decode, as blob content may be sensitive.
      if (!DecodeBase64(json.text, bytes)) return Fail(where, "\"$blob\" is not valid base64");
      return Data::BlobValue::GetInstance(std::move(bytes));
    }
    if (key == "$void") {
      if (json.kind != JsonNode::Kind::Null) return Expected(where, key, "null", json);
      return Data::VoidValue::GetInstance();
    }
    if (key == "$error") {
      if (json.kind != JsonNode::Kind::Object) return Expected(where, key, "an object", json);
      auto error = Data::ErrorValue::GetInstance(std::string());
      // Fields are placed under `inner`, so a bad field "code" is reported at "input.$error.code".
      if (!Fields(json, inner, *error)) return nullptr;
      return error;
    }
    if (key == "$strings") return Texts<Data::ListValueString>(key, json, where, false);
    if (key == "$secrets") return Texts<Data::ListValueSecret>(key, json, where, false);
    if (key == "$blobs") return Texts<Data::ListValueBlob>(key, json, where, true);
    if (key == "$longs") return Longs(key, json, where);
    if (key == "$doubles") return Doubles(key, json, where);
    if (key == "$booleans") return Booleans(key, json, where);
    return Fail(where, "unknown kind \"" + Printable(key) +
                           "\" (known: $optional, $secret, $blob, $void, $error, $strings, "
                           "$secrets, $longs, $doubles, $booleans, $blobs)");
  }

  // Reports the kind of what was found and not its content, which keeps a mistyped secret out of
  // the message. `key` needs no Printable because callers pass it only after it has matched a
  // known name.
  ValuePtr Expected(const std::string& where, const std::string& key, const char* wanted,
                    const JsonNode& got) {
    return Fail(where, "\"" + key + "\" takes " + wanted + ", not " + KindName(got.kind));
  }

  // The array of a typed list; null (with the error set) when `json` is none.
  const std::vector<JsonNode>* Array(const std::string& key, const JsonNode& json,
                                     const std::string& where) {
    // Points into `json` without copying, so the result is valid only while that node lives. An
    // empty array gives a non-null pointer, and {"$longs": []} thus makes an empty typed list.
    if (json.kind == JsonNode::Kind::Array) return &json.elements;
    Expected(where, key, "an array", json);
    return nullptr;
  }

  // `List` picks the kind of list, and `base64` says whether each string is decoded first. The
  // element's index goes into the error, as in "input.$blobs[1]".
  template <typename List>
  ValuePtr Texts(const std::string& key, const JsonNode& json, const std::string& where,
                 bool base64) {
    const std::vector<JsonNode>* array = Array(key, json, where);
    if (!array) return nullptr;
    std::vector<std::string> elements;
    elements.reserve(array->size());
    const std::string inner = where + "." + key;
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JsonNode& element = (*array)[i];
      if (element.kind != JsonNode::Kind::String) {
        return Fail(Element(inner, i),
                    "\"" + key + "\" takes strings, not " + KindName(element.kind));
      }
      if (!base64) {
        elements.push_back(element.text);
        continue;
      }
      std::string bytes;
      if (!DecodeBase64(element.text, bytes)) {
        return Fail(Element(inner, i), "\"" + key + "\" element is not valid base64");
      }
      elements.push_back(std::move(bytes));
    }
    return List::GetInstance(std::move(elements));
  }

  ValuePtr Longs(const std::string& key, const JsonNode& json, const std::string& where) {
    const std::vector<JsonNode>* array = Array(key, json, where);
    if (!array) return nullptr;
    std::vector<int64_t> elements;
    elements.reserve(array->size());
    const std::string inner = where + "." + key;
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JsonNode& element = (*array)[i];
      int64_t value = 0;
      // The kind is tested before the literal because `text` also holds a string's content: the
      // string "5" would otherwise pass as a number. 2.0 is refused as a fraction although it is
      // whole.
      if (element.kind != JsonNode::Kind::Number || !IsIntegralLiteral(element.text)) {
        return Fail(Element(inner, i), "\"$longs\" takes integral numbers, not " +
                                           std::string(element.kind == JsonNode::Kind::Number
                                                           ? "a fraction"
                                                           : KindName(element.kind)));
      }
      if (!ToInteger(element.text, value)) {
        return Fail(Element(inner, i), "integral number outside the 64-bit integer range");
      }
      elements.push_back(value);
    }
    return Data::ListValueLong::GetInstance(std::move(elements));
  }

  // Integral literals are welcome here, so {"$doubles": [3]} holds 3.0, whereas a bare 3 becomes
  // an integer. An integer beyond 2^53 may be rounded to the nearest double.
  ValuePtr Doubles(const std::string& key, const JsonNode& json, const std::string& where) {
    const std::vector<JsonNode>* array = Array(key, json, where);
    if (!array) return nullptr;
    std::vector<double> elements;
    elements.reserve(array->size());
    const std::string inner = where + "." + key;
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JsonNode& element = (*array)[i];
      double value = 0;
      if (element.kind != JsonNode::Kind::Number) {
        return Fail(Element(inner, i),
                    "\"$doubles\" takes numbers, not " + std::string(KindName(element.kind)));
      }
      if (!ToDouble(element.text, value)) {
        return Fail(Element(inner, i), "number outside the range of a double");
      }
      elements.push_back(value);
    }
    return Data::ListValueDouble::GetInstance(std::move(elements));
  }

  // Numbers and strings are not read as truth values: 0, 1 and "true" are each refused with their
  // index.
  ValuePtr Booleans(const std::string& key, const JsonNode& json, const std::string& where) {
    const std::vector<JsonNode>* array = Array(key, json, where);
    if (!array) return nullptr;
    std::vector<bool> elements;
    elements.reserve(array->size());
    const std::string inner = where + "." + key;
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JsonNode& element = (*array)[i];
      if (element.kind != JsonNode::Kind::Boolean) {
        return Fail(Element(inner, i), "\"$booleans\" takes true or false, not " +
                                           std::string(KindName(element.kind)));
      }
      elements.push_back(element.boolean);
    }
    return Data::ListValueBool::GetInstance(std::move(elements));
  }

  // Refers to the caller's string, which must outlive the converter.
  std::string& error_;
};

}  // namespace

// `error` is written only on failure, so test the returned pointer and not whether the string is
// empty.
std::shared_ptr<const Data::DataValue> ToInputValue(const JsonNode& json, const std::string& where,
                                                    std::string& error) {
  return Converter(error).Convert(json, where);
}

// Failure takes one of two forms: text that does not parse gives a line and column, while valid
// JSON with unsuitable content gives a path that starts at "input".
std::shared_ptr<const Data::DataValue> ParseInputValue(const std::string& text,
                                                       std::string& error) {
  JsonNode json;
  std::string reason;
  if (!ParseJson(text, json, reason)) {
    error = "not valid JSON: " + reason;
    return nullptr;
  }
  return ToInputValue(json, "input", error);
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
