// SPDX-License-Identifier: Apache-2.0
// AuthzInfo::VisitValueVisitor walks a call's input along a parameter path
// and hands every value the path reaches to a callback.
//
// A path is a sequence of segments separated by ".": a segment names a field
// of a structure (or of an error value), or is one of the markers "#key" and
// "#value", which address the keys or the values of a map. Lists and
// optionals consume no segment: the rest of the path applies to every element
// and to the optional's value. A map is either a list of entry structures,
// each with exactly the fields `key` and `value`, or a structure whose fields
// are the map's entries.
//
// Every element of a list and every entry of a map is walked, even after one
// that reaches nothing, so that no value can hide later ones from the check.
// A field missing from a structure and an unknown "#" marker add a message;
// a path left over at a primitive or typed list, a field missing from an
// error value and an optional without value (or a null value) reach nothing
// silently. Nothing is thrown for any input.
//
// A walker serves one step of one walk; the path text must outlive the walk.
// Lists and optionals are gone through in a loop, so the depth of recursion
// follows the length of the path, not the nesting of the input.
#ifndef AUTHZ_VISIT_VALUE_VISITOR_H_
#define AUTHZ_VISIT_VALUE_VISITOR_H_

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/utility/string_view.hpp>

#include "authz/authz_info.h"
#include "authz/internal/extract_args_message.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/value_visitor.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

class AuthzInfo::VisitValueVisitor : public Data::ValueVisitor {
 public:
  // Drops one leading "." of `path`, so that "a..b" walks like "a.b".
  VisitValueVisitor(boost::string_view path, ValueCallback callback,
                    std::list<BaseMessage>& messages)
      : remainingPath(withoutLeadingDot(path)), callback(std::move(callback)), messages(messages) {}

  // True once the walk below this walker reached a value (or an optional
  // without value); for a list or a map, once every element or entry did.
  bool IsResolved() const { return resolved; }

  // Zeto::Data::ValueVisitor
  void VisitVoid(const std::shared_ptr<const Data::VoidValue>& value) override { process(value); }
  void VisitInteger(const std::shared_ptr<const Data::IntegerValue>& value) override {
    process(value);
  }
  void VisitDouble(const std::shared_ptr<const Data::DoubleValue>& value) override {
    process(value);
  }
  void VisitBoolean(const std::shared_ptr<const Data::BooleanValue>& value) override {
    process(value);
  }
  void VisitBlob(const std::shared_ptr<const Data::BlobValue>& value) override { process(value); }
  void VisitString(const std::shared_ptr<const Data::StringValue>& value) override {
    process(value);
  }
  void VisitSecret(const std::shared_ptr<const Data::SecretValue>& value) override {
    process(value);
  }
  void VisitError(const std::shared_ptr<const Data::ErrorValue>& value) override {
    if (process(value)) return;
    boost::string_view rest = remainingPath;
    const boost::string_view name = GetToFrontDotAndEraseIt(rest);
    const Data::CompoundValue::Fields& fields = value->GetFields();
    const auto found = fields.find(std::string(name.data(), name.size()));
    // An error value's missing field is not reported.
    if (found == fields.end() || !found->second) return;
    resolved = walk(rest, found->second);
  }
  // An optional without value reaches nothing, and nothing is wrong with it.
  void VisitOptional(const std::shared_ptr<const Data::OptionalValue>& value) override {
    const Data::DataValuePtr& held = value->GetValue();
    resolved = walkContained(&held, &held + 1);
  }
  void VisitList(const std::shared_ptr<const Data::ListValue>& value) override {
    if (process(value)) return;
    const Data::ListValue::Elements& elements = value->GetElements();
    resolved =
        !elements.empty() && walkContained(elements.data(), elements.data() + elements.size());
  }
  void VisitListBool(const std::shared_ptr<const Data::ListValueBool>& value) override {
    visitTypedList<Data::BooleanValue>(value);
  }
  void VisitListLong(const std::shared_ptr<const Data::ListValueLong>& value) override {
    visitTypedList<Data::IntegerValue>(value);
  }
  void VisitListDouble(const std::shared_ptr<const Data::ListValueDouble>& value) override {
    visitTypedList<Data::DoubleValue>(value);
  }
  void VisitListBlob(const std::shared_ptr<const Data::ListValueBlob>& value) override {
    visitTypedList<Data::BlobValue>(value);
  }
  void VisitListString(const std::shared_ptr<const Data::ListValueString>& value) override {
    visitTypedList<Data::StringValue>(value);
  }
  void VisitListSecret(const std::shared_ptr<const Data::ListValueSecret>& value) override {
    visitTypedList<Data::SecretValue>(value);
  }
  void VisitStruct(const std::shared_ptr<const Data::StructValue>& value) override {
    if (process(value)) return;
    visitMapStruct(value->GetFields());
  }

 private:
  using Fields = Data::CompoundValue::Fields;

  // Delivers `value` when the path is used up.
  template <typename Value>
  bool process(const std::shared_ptr<const Value>& value) {
    if (!remainingPath.empty()) return false;
    callback(value);
    resolved = true;
    return true;
  }

  // Walks `value` with the rest of `path` in a fresh walker; true when that
  // walk resolved. A null value holds nothing, like an optional without value.
  bool walk(boost::string_view path, const Data::DataValuePtr& value) {
    // Deliberate (see doc/design.md): a null value holds nothing.
    return !value || walk(path, *value);
  }
  bool walk(boost::string_view path, const Data::DataValue& value) {
    VisitValueVisitor next(path, callback, messages);
    value.AcceptVisitor(next);
    return next.resolved;
  }

  // Walks every value held in [first, last) with this walker's path as the
  // values' own walkers would, looking through optionals, and through lists
  // while a path is left. Each optional and list on the way stands for a
  // walker of its own, which drops one leading "." (so "a...b" walks through
  // one optional like "a..b" without it); a list reached with nothing left
  // is delivered whole. Every value is walked, even after one that reaches
  // nothing, so that no element can hide later ones from the check. True
  // when every one resolved and no list on the way was empty. The loop keeps
  // its own stack: nesting in the input takes no call stack.
  // Deliberate (see doc/design.md): every element of a list is walked, in a loop.
  bool walkContained(const Data::DataValuePtr* first, const Data::DataValuePtr* last) {
    struct Range {
      const Data::DataValuePtr* next;
      const Data::DataValuePtr* end;
      boost::string_view path;  // what each of these values' walkers is given
    };
    std::vector<Range> pending;
    pending.push_back(Range{first, last, remainingPath});
    bool all = true;
    while (!pending.empty()) {
      Range& range = pending.back();
      if (range.next == range.end) {
        pending.pop_back();
        continue;
      }
      const Data::DataValuePtr* held = range.next++;
      boost::string_view path = range.path;
      while (*held && (*held)->GetType() == Data::DataType::Optional) {
        const auto* optional = dynamic_cast<const Data::OptionalValue*>(held->get());
        if (optional == nullptr) break;
        path = withoutLeadingDot(path);
        held = &optional->GetValue();
      }
      if (!*held) continue;  // holds nothing, like an optional without value
      const auto* list = (*held)->GetType() == Data::DataType::List
                             ? dynamic_cast<const Data::ListValue*>(held->get())
                             : nullptr;
      if (list == nullptr) {
        all = walk(path, **held) && all;
        continue;
      }
      const boost::string_view listPath = withoutLeadingDot(path);
      if (listPath.empty()) {
        callback(*held);
        continue;
      }
      const Data::ListValue::Elements& elements = list->GetElements();
      if (elements.empty()) {
        all = false;
        continue;
      }
      pending.push_back(Range{elements.data(), elements.data() + elements.size(), listPath});
    }
    return all;
  }

  static boost::string_view withoutLeadingDot(boost::string_view path) {
    if (starts_with(path, Cfg::dot())) path.remove_prefix(Cfg::dot().size());
    return path;
  }

  // Walks `value` with this walker's path and takes over the outcome.
  void processStructInt(const Data::DataValuePtr& value) { resolved = walk(remainingPath, value); }

  // Walks the field `name` of a structure with this walker's path; reports a
  // missing (or null) field.
  void processStructInt(const Fields& fields, boost::string_view name) {
    const auto found = fields.find(std::string(name.data(), name.size()));
    // Deliberate (see doc/design.md): a null field counts as absent.
    if (found == fields.end() || !found->second) {
      std::string text = "Field '";
      text.append(name.data(), name.size());
      text += "' not found.";
      messages.push_back(Detail::ExtractArgsMessage(text));
      return;
    }
    resolved = walk(remainingPath, found->second);
  }

  static bool starts_with(boost::string_view text, boost::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
  }

  // A typed list holds primitives, which cannot take a path: its elements
  // reach something only when all that is left is one ".", which each
  // element's walker would drop and then deliver the element; so every
  // element is delivered, and the list resolves unless it is empty.
  // Otherwise no element values are made.
  // Deliberate (see doc/design.md): a typed list makes element values only for a lone ".".
  template <typename ElementValue, typename List>
  void visitTypedList(const std::shared_ptr<const List>& value) {
    if (process(value)) return;
    if (!withoutLeadingDot(remainingPath).empty()) return;
    for (const auto& element : value->GetElements()) callback(ElementValue::GetInstance(element));
    resolved = !value->GetElements().empty();
  }

  // A structure with a path left: a field name, or a map marker at the front.
  void visitMapStruct(const Fields& fields) {
    const std::size_t hash = remainingPath.find('#');
    if (hash == boost::string_view::npos) {
      const boost::string_view name = GetToFrontDotAndEraseIt(remainingPath);
      processStructInt(fields, name);
    } else if (hash == 0) {
      processMapInStruct(fields);
    } else {
      processMarkerPosInStruct(fields, hash);
    }
  }

  // The field name ends at the first "." or "#"; the rest keeps that
  // character, so "tags#key" walks like "tags.#key".
  void processMarkerPosInStruct(const Fields& fields, std::size_t hash) {
    std::size_t end = remainingPath.find(Cfg::dot());
    if (end == boost::string_view::npos || hash < end) end = hash;
    const boost::string_view name = remainingPath.substr(0, end);
    remainingPath.remove_prefix(end);
    processStructInt(fields, name);
  }

  // The path starts with "#": takes the marker (and one "." after it) off.
  // No separator is needed after a marker: "#keyx" is "#key" then "x".
  void processMapInStruct(const Fields& fields) {
    boost::string_view marker;
    if (starts_with(remainingPath, Cfg::hashAndKey())) {
      marker = Cfg::hashAndKey().substr(1);
      remainingPath.remove_prefix(Cfg::lenHashAndKey());
    } else if (starts_with(remainingPath, Cfg::hashAndValue())) {
      marker = Cfg::hashAndValue().substr(1);
      remainingPath.remove_prefix(Cfg::lenHashAndValue());
    } else {
      unsupportedTag();
      return;
    }
    if (starts_with(remainingPath, Cfg::dot())) remainingPath.remove_prefix(Cfg::dot().size());
    processMapRest(fields, marker);
  }

  // A structure whose fields are exactly `key` and `value` is one map entry;
  // any other structure's own fields are the map's entries. (Going by the
  // presence of one such field would let a caller who adds a map key named
  // "key" or "value" hide every other entry.)
  // Deliberate (see doc/design.md): a map entry has exactly `key` and `value`.
  static bool isMapEntry(const Fields& fields) {
    if (fields.size() != 2) return false;
    auto field = fields.begin();
    if (field->first != "key") return false;  // fields are in ascending order
    ++field;
    return field->first == "value";
  }

  // Walks the keys (`marker` "key") or the values (`marker` "value") of the
  // map in `fields` with the rest of the path.
  void processMapRest(const Fields& fields, boost::string_view marker) {
    const bool keys = marker == Cfg::hashAndKey().substr(1);
    if (!keys && marker != Cfg::hashAndValue().substr(1)) {
      unsupportedTag();
      return;
    }
    if (isMapEntry(fields)) {
      const auto field = fields.find(keys ? "key" : "value");
      resolved = walk(remainingPath, field->second);
      return;
    }
    // Deliberate (see doc/design.md): every map entry is walked; an empty map resolves nothing.
    bool all = !fields.empty();
    for (const auto& field : fields) {
      const bool entryResolved =
          keys ? walk(remainingPath, Data::StringValue::GetInstance(field.first))
               : walk(remainingPath, field.second);
      all = entryResolved && all;
    }
    resolved = all;
  }

  void unsupportedTag() {
    messages.push_back(Detail::ExtractArgsMessage("Unsupported tag for map"));
    resolved = false;
  }

  boost::string_view remainingPath;
  ValueCallback callback;
  std::list<BaseMessage>& messages;
  bool resolved = false;
};

inline bool AuthzInfo::RemoveMethodNameAndVisitValueByPath(
    boost::string_view path, const std::shared_ptr<const Data::DataValue>& input,
    ValueCallback callback, std::list<BaseMessage>& messages) {
  GetToFrontDotAndEraseIt(path);  // the method name; it is not compared
  if (path.empty()) {
    messages.push_back(
        Detail::ExtractArgsMessage("Invalid input - there is no methodName in DataValue: " +
                                   (input ? input->ToString() : std::string("null"))));
    return false;
  }
  VisitValueVisitor walker(path, std::move(callback), messages);
  if (input) input->AcceptVisitor(walker);
  return true;
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_VISIT_VALUE_VISITOR_H_
