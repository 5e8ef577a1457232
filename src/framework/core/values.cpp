// SPDX-License-Identifier: Apache-2.0
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/value_visitor.h"

namespace Zeto {
namespace Data {
namespace {

// Implements the data values: how each kind is made, turned into text and handed to a visitor. The
// factories return shared pointers, and AcceptVisitor relies on that, since it passes the visitor
// a further owner of the same value. Text is built recursively: lists, structures, errors and
// optionals ask the values they hold for their own text, and a null pointer among them prints as
// null. Secrets print as this fixed text, alone or in a list, so their content stays out of any
// text made here.
const char kSecretText[] = "<secret>";

// Puts text in double quotes and escapes quotes, backslashes and control characters: the three
// characters a"b become the six characters "a\"b". Bytes from 0x80 up pass unchanged, which keeps
// UTF-8 sequences whole.
std::string Quote(const std::string& text) {
  std::string out;
  // Room for the text and its two quotes; escapes may make the string grow further.
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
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
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would count
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 gives "0.1"
// and 1.0 gives "1".
std::string DoubleText(double value) {
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so the end of the text is taken from result.ptr.
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}

// Shows only the size, never the bytes: three bytes give "<blob 3 bytes>".
std::string BlobText(const std::string& bytes) {
  return "<blob " + std::to_string(bytes.size()) + " bytes>";
}

// Joins the text forms of `elements`, each made by `text`, as "[a, b]".
template <typename Container, typename Text>
std::string ListText(const Container& elements, Text text) {
  std::string out = "[";
  // The separator goes before each element but the first, so an empty list gives "[]".
  bool first = true;
  // The const reference also binds to the temporaries that a std::vector<bool> yields.
  for (const auto& element : elements) {
    if (!first) out += ", ";
    first = false;
    out += text(element);
  }
  out += ']';
  return out;
}

// Shares ownership of `value` as its concrete kind, for the visitor.
template <typename T>
std::shared_ptr<const T> Self(const T& value) {
  // shared_from_this needs a shared_ptr that already owns the value; for one on the stack it
  // throws std::bad_weak_ptr. The cast is unchecked and holds because each AcceptVisitor passes
  // itself as its own class.
  return std::static_pointer_cast<const T>(value.shared_from_this());
}

}  // namespace

DataValue::~DataValue() = default;
ValueVisitor::~ValueVisitor() = default;

// --- scalars -----------------------------------------------------------------

std::shared_ptr<VoidValue> VoidValue::GetInstance() { return std::make_shared<VoidValue>(); }
std::string VoidValue::ToString() const { return "void"; }
void VoidValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitVoid(Self(*this)); }

std::shared_ptr<IntegerValue> IntegerValue::GetInstance(int64_t value) {
  return std::shared_ptr<IntegerValue>(new IntegerValue(value));
}
std::string IntegerValue::ToString() const { return std::to_string(value_); }
void IntegerValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitInteger(Self(*this)); }

std::shared_ptr<DoubleValue> DoubleValue::GetInstance(double value) {
  return std::shared_ptr<DoubleValue>(new DoubleValue(value));
}
std::string DoubleValue::ToString() const { return DoubleText(value_); }
void DoubleValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitDouble(Self(*this)); }

std::shared_ptr<BooleanValue> BooleanValue::GetInstance(bool value) {
  return std::shared_ptr<BooleanValue>(new BooleanValue(value));
}
std::string BooleanValue::ToString() const { return value_ ? "true" : "false"; }
void BooleanValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitBoolean(Self(*this)); }

std::shared_ptr<StringValue> StringValue::GetInstance(std::string value) {
  return std::shared_ptr<StringValue>(new StringValue(std::move(value)));
}
// Quoted, so that the string "null" can be told from a missing value.
std::string StringValue::ToString() const { return Quote(value_); }
void StringValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitString(Self(*this)); }

std::shared_ptr<SecretValue> SecretValue::GetInstance(std::string value) {
  return std::shared_ptr<SecretValue>(new SecretValue(std::move(value)));
}
std::string SecretValue::ToString() const { return kSecretText; }
void SecretValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitSecret(Self(*this)); }

std::shared_ptr<BlobValue> BlobValue::GetInstance(std::string bytes) {
  return std::shared_ptr<BlobValue>(new BlobValue(std::move(bytes)));
}
std::string BlobValue::ToString() const { return BlobText(value_); }
void BlobValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitBlob(Self(*this)); }

// --- optional ----------------------------------------------------------------

std::shared_ptr<OptionalValue> OptionalValue::GetInstance() {
  return std::shared_ptr<OptionalValue>(new OptionalValue(nullptr));
}
// A null `value` gives the same empty optional as the overload without arguments.
std::shared_ptr<OptionalValue> OptionalValue::GetInstance(std::shared_ptr<const DataValue> value) {
  return std::shared_ptr<OptionalValue>(new OptionalValue(std::move(value)));
}
std::string OptionalValue::ToString() const { return value_ ? value_->ToString() : "null"; }
void OptionalValue::AcceptVisitor(ValueVisitor& visitor) const {
  visitor.VisitOptional(Self(*this));
}

// --- lists -------------------------------------------------------------------

std::shared_ptr<ListValue> ListValue::GetInstance() { return GetInstance(Elements()); }
std::shared_ptr<ListValue> ListValue::GetInstance(Elements elements) {
  return std::shared_ptr<ListValue>(new ListValue(std::move(elements), 0));
}
// Makes an empty list that carries `listKind`; lists made from elements carry kind 0.
std::shared_ptr<ListValue> ListValue::GetInstance(int listKind) {
  return std::shared_ptr<ListValue>(new ListValue(Elements(), listKind));
}
// Returns the address of the slot just added, so a caller can append null first and fill the slot
// afterwards.
std::shared_ptr<const DataValue>* ListValue::Append(std::shared_ptr<const DataValue> value) {
  elements_.push_back(std::move(value));
  return &elements_.back();
}
std::string ListValue::ToString() const {
  return ListText(elements_, [](const std::shared_ptr<const DataValue>& element) {
    return element ? element->ToString() : std::string("null");
  });
}
void ListValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitList(Self(*this)); }

// Defines the factory, text and visitor methods of a list that holds plain elements of type E
// rather than data values. TEXT turns one element into text, and Visit is replaced by the name of
// the visitor's method. A comma in TEXT outside parentheses would split it into two macro
// arguments.
#define ZETO_TYPED_LIST_VALUE_IMPL(Name, E, Visit, TEXT)                   \
  std::shared_ptr<Name> Name::GetInstance(std::vector<E> elements) {       \
    return std::shared_ptr<Name>(new Name(std::move(elements)));           \
  }                                                                        \
  std::string Name::ToString() const { return ListText(elements_, TEXT); } \
  void Name::AcceptVisitor(ValueVisitor& visitor) const { visitor.Visit(Self(*this)); }

ZETO_TYPED_LIST_VALUE_IMPL(ListValueBool, bool, VisitListBool,
                           [](bool e) { return std::string(e ? "true" : "false"); })
ZETO_TYPED_LIST_VALUE_IMPL(ListValueLong, int64_t, VisitListLong,
                           [](int64_t e) { return std::to_string(e); })
ZETO_TYPED_LIST_VALUE_IMPL(ListValueDouble, double, VisitListDouble,
                           [](double e) { return DoubleText(e); })
ZETO_TYPED_LIST_VALUE_IMPL(ListValueBlob, std::string, VisitListBlob, BlobText)
ZETO_TYPED_LIST_VALUE_IMPL(ListValueString, std::string, VisitListString, Quote)
ZETO_TYPED_LIST_VALUE_IMPL(ListValueSecret, std::string, VisitListSecret,
                           [](const std::string&) { return std::string(kSecretText); })

#undef ZETO_TYPED_LIST_VALUE_IMPL

// --- structures and errors -----------------------------------------------------

std::shared_ptr<const DataValue> CompoundValue::GetField(const std::string& name) const {
  // Null means either that the field is missing or that it was set to null; the result does not
  // tell which.
  const auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : it->second;
}
void CompoundValue::SetField(std::string name, std::shared_ptr<const DataValue> value) {
  // Setting a name again replaces its earlier value.
  fields_[std::move(name)] = std::move(value);
}
std::string CompoundValue::ToString() const {
  // A structure named point whose field x is the integer 3 prints as point{x: 3}; names are not
  // quoted or escaped.
  std::string out = name_ + "{";
  bool first = true;
  for (const auto& field : fields_) {
    if (!first) out += ", ";
    first = false;
    out += field.first;
    out += ": ";
    out += field.second ? field.second->ToString() : std::string("null");
  }
  out += '}';
  return out;
}

std::shared_ptr<StructValue> StructValue::GetInstance(std::string name) {
  return std::shared_ptr<StructValue>(new StructValue(std::move(name)));
}
void StructValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitStruct(Self(*this)); }

std::shared_ptr<ErrorValue> ErrorValue::GetInstance(std::string name) {
  return std::shared_ptr<ErrorValue>(new ErrorValue(std::move(name)));
}
void ErrorValue::AcceptVisitor(ValueVisitor& visitor) const { visitor.VisitError(Self(*this)); }

}  // namespace Data
}  // namespace Zeto
