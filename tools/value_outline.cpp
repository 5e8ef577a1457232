// SPDX-License-Identifier: Apache-2.0
#include "value_outline.h"

#include <cstdint>
#include <vector>

#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/value_visitor.h"
#include "printable.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Turns a value into one line of text that names the kind of each part. OutlineValue passes a new
// Outliner to the value's AcceptVisitor, the visit method for that kind stores its result in text,
// and OutlineValue returns it. Optionals, lists and compound fields call OutlineValue again for
// what they hold, so recursion goes as deep as the value is nested. Typed lists hold bare elements
// and format them through Join instead.
std::string Bytes(const std::string& bytes) {
  return "<" + std::to_string(bytes.size()) + " bytes>";
}

// Puts the separator before each element except the first: 1 and 2 give "[1, 2]", and an empty
// list gives "[]".
template <typename Elements, typename Text>
std::string Join(const Elements& elements, Text text) {
  std::string out = "[";
  bool first = true;
  for (const auto& element : elements) {
    if (!first) out += ", ";
    first = false;
    out += text(element);
  }
  return out + "]";
}

// Each visit overwrites text, so one instance serves one value; nested values need an Outliner of
// their own.
class Outliner : public Data::ValueVisitor {
 public:
  std::string text;

  // Zeto::Data::ValueVisitor
  void VisitVoid(const std::shared_ptr<const Data::VoidValue>&) override { text = "void"; }
  void VisitInteger(const std::shared_ptr<const Data::IntegerValue>& v) override {
    text = "integer " + v->ToString();
  }
  void VisitDouble(const std::shared_ptr<const Data::DoubleValue>& v) override {
    text = "double " + v->ToString();
  }
  void VisitBoolean(const std::shared_ptr<const Data::BooleanValue>& v) override {
    text = "boolean " + v->ToString();
  }
  void VisitBlob(const std::shared_ptr<const Data::BlobValue>& v) override {
    text = "blob " + Bytes(v->GetValue());
  }
  void VisitString(const std::shared_ptr<const Data::StringValue>& v) override {
    text = "string " + Printable(v->ToString());
  }
  // The hiding rests entirely on SecretValue's ToString; nothing is masked here.
  void VisitSecret(const std::shared_ptr<const Data::SecretValue>& v) override {
    text = "secret " + v->ToString();
  }
  void VisitError(const std::shared_ptr<const Data::ErrorValue>& v) override {
    text = "error " + Fields(*v);
  }
  // IsSet is tested before the held value is dereferenced. A set optional holding integer 7 reads
  // "optional (integer 7)".
  void VisitOptional(const std::shared_ptr<const Data::OptionalValue>& v) override {
    text = v->IsSet() ? "optional (" + OutlineValue(*v->GetValue()) + ")" : "optional unset";
  }
  // An element pointer may be null, and is then shown as "null" instead of being dereferenced.
  void VisitList(const std::shared_ptr<const Data::ListValue>& v) override {
    text = "list " + Join(v->GetElements(), [](const std::shared_ptr<const Data::DataValue>& e) {
             return e ? OutlineValue(*e) : std::string("null");
           });
  }
  void VisitListBool(const std::shared_ptr<const Data::ListValueBool>& v) override {
    text = "booleans " +
           Join(v->GetElements(), [](bool e) { return std::string(e ? "true" : "false"); });
  }
  void VisitListLong(const std::shared_ptr<const Data::ListValueLong>& v) override {
    text = "longs " + Join(v->GetElements(), [](int64_t e) { return std::to_string(e); });
  }
  // Wrapping each number in a DoubleValue gives it the same format as a single double;
  // std::to_string would always print six decimals.
  void VisitListDouble(const std::shared_ptr<const Data::ListValueDouble>& v) override {
    text = "doubles " + Join(v->GetElements(), [](double e) {
             return Data::DoubleValue::GetInstance(e)->ToString();
           });
  }
  void VisitListBlob(const std::shared_ptr<const Data::ListValueBlob>& v) override {
    text = "blobs " + Join(v->GetElements(), Bytes);
  }
  void VisitListString(const std::shared_ptr<const Data::ListValueString>& v) override {
    text = "strings " + Join(v->GetElements(), [](const std::string& e) {
             return Printable(Data::StringValue::GetInstance(e)->ToString());
           });
  }
  // The elements arrive as plain strings, so each is wrapped in a SecretValue to get its masked
  // text. Appending the element itself would reveal the secret.
  void VisitListSecret(const std::shared_ptr<const Data::ListValueSecret>& v) override {
    text = "secrets " + Join(v->GetElements(), [](const std::string& e) {
             return Data::SecretValue::GetInstance(e)->ToString();
           });
  }
  void VisitStruct(const std::shared_ptr<const Data::StructValue>& v) override {
    text = "struct " + Fields(*v);
  }

 private:
  // Shared by structs and errors. Fields keep the order of GetFields, names pass through
  // Printable, and a null field is written as "null", as in "{a: integer 1, b: null}".
  static std::string Fields(const Data::CompoundValue& compound) {
    std::string out = "{";
    bool first = true;
    for (const auto& field : compound.GetFields()) {
      if (!first) out += ", ";
      first = false;
      out += Printable(field.first) + ": " + (field.second ? OutlineValue(*field.second) : "null");
    }
    return out + "}";
  }
};

}  // namespace

std::string OutlineValue(const Data::DataValue& value) {
  Outliner outliner;
  value.AcceptVisitor(outliner);
  return outliner.text;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
