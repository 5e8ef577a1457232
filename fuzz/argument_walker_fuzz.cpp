// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the argument walker and the per-argument privilege collection,
// against a plain recursive reference of the path grammar.
//
// Input: the parameter path (with its method-name segment) on the first line,
// then a call's input in the tool's JSON encoding (see tools/input_value.h).
//
// The reference: every step into a value is a fresh walker, which drops one
// leading "." of what is left of the path. A value reached with nothing left
// is delivered (an optional is opened first, a null value or an unset
// optional holds nothing). Lists and optionals take no segment: every element
// is walked, and every element of a typed list, as a value of its kind. A
// structure takes a field name up to the first "." or "#", or a "#key" or
// "#value" marker (and one "." after it): a structure with exactly the fields
// key and value is one map entry, any other one's fields are the entries,
// walked in name order. A missing field adds "Field '<name>' not found.", an
// unknown marker "Unsupported tag for map"; an error value's missing field,
// and a path left at a primitive, reach nothing silently.
//
// For every input:
//  - the walker delivers exactly the values that the reference reaches, each
//    once and in the same order (so every string reachable along the path is
//    reported once, and a path into nothing delivers nothing), and adds
//    exactly the reference's messages (at most one per step that reaches
//    nothing);
//  - the extraction writes one requirement per string of what was delivered,
//    in order, refuses every other kind with its message, and fails exactly
//    when a delivered value holds something that cannot name an object or an
//    empty list, or when nothing follows the method name.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/utility/string_view.hpp>

#include "authz/authz_info.h"
#include "authz/authz_value_visitor.h"
#include "authz/method_collection_privilege.h"
#include "authz/method_params_privilege.h"
#include "authz/visit_value_visitor.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "fuzz_check.h"
#include "input_value.h"
#include "message_list.h"

namespace {

using Zeto::BaseMessage;
using Zeto::Authz::AuthzInfo;
using Zeto::Data::DataType;
using Zeto::Data::DataValuePtr;

const std::string kExtract = "Error occurred while extracting arguments: ";

// A delivered value as the walk's outcome names it.
std::string Name(const Zeto::Data::DataValue& value) {
  if (const auto* text = dynamic_cast<const Zeto::Data::StringValue*>(&value)) {
    return "string " + text->GetValue();
  }
  return std::to_string(static_cast<int>(value.GetType())) + " " + value.ToString();
}

struct Walk {
  std::vector<DataValuePtr> delivered;
  std::vector<std::string> messages;  // the problems' texts, in order
};

boost::string_view DropDot(boost::string_view path) {
  if (!path.empty() && path.front() == '.') path.remove_prefix(1);
  return path;
}

// The segment before the first "."; `path` keeps what follows that ".".
boost::string_view TakeSegment(boost::string_view& path) {
  const std::size_t dot = path.find('.');
  const boost::string_view segment = path.substr(0, dot);
  path = dot == boost::string_view::npos ? boost::string_view() : path.substr(dot + 1);
  return segment;
}

void Reach(boost::string_view path, const DataValuePtr& value, Walk& walk);

template <typename Wrap, typename List>
void ReachElements(boost::string_view path, const List& list, Walk& walk) {
  for (const auto& element : list.GetElements()) Reach(path, Wrap::GetInstance(element), walk);
}

void ReachField(boost::string_view name, boost::string_view rest,
                const Zeto::Data::CompoundValue& compound, bool report, Walk& walk) {
  const DataValuePtr field = compound.GetField(std::string(name.data(), name.size()));
  if (field) {
    Reach(rest, field, walk);
  } else if (report) {
    walk.messages.push_back("Field '" + std::string(name.data(), name.size()) + "' not found.");
  }
}

void ReachStruct(boost::string_view path, const Zeto::Data::StructValue& value, Walk& walk) {
  const std::size_t hash = path.find('#');
  if (hash == boost::string_view::npos) {
    const boost::string_view name = TakeSegment(path);
    ReachField(name, path, value, true, walk);
    return;
  }
  if (hash != 0) {
    const std::size_t end = std::min(path.find('.'), hash);
    ReachField(path.substr(0, end), path.substr(end), value, true, walk);
    return;
  }
  bool keys;
  if (path.starts_with("#key")) {
    keys = true;
    path.remove_prefix(4);
  } else if (path.starts_with("#value")) {
    keys = false;
    path.remove_prefix(6);
  } else {
    walk.messages.push_back("Unsupported tag for map");
    return;
  }
  path = DropDot(path);
  const auto& fields = value.GetFields();
  if (fields.size() == 2 && fields.count("key") == 1 && fields.count("value") == 1) {
    Reach(path, fields.at(keys ? "key" : "value"), walk);
    return;
  }
  for (const auto& field : fields) {
    Reach(path, keys ? Zeto::Data::StringValue::GetInstance(field.first) : field.second, walk);
  }
}

void Reach(boost::string_view path, const DataValuePtr& value, Walk& walk) {
  path = DropDot(path);  // a fresh walker
  if (!value) return;
  if (const auto* optional = dynamic_cast<const Zeto::Data::OptionalValue*>(value.get())) {
    Reach(path, optional->GetValue(), walk);
    return;
  }
  if (path.empty()) {
    walk.delivered.push_back(value);
    return;
  }
  const Zeto::Data::DataValue& v = *value;
  if (const auto* list = dynamic_cast<const Zeto::Data::ListValue*>(&v)) {
    for (const auto& element : list->GetElements()) Reach(path, element, walk);
  } else if (const auto* bools = dynamic_cast<const Zeto::Data::ListValueBool*>(&v)) {
    ReachElements<Zeto::Data::BooleanValue>(path, *bools, walk);
  } else if (const auto* longs = dynamic_cast<const Zeto::Data::ListValueLong*>(&v)) {
    ReachElements<Zeto::Data::IntegerValue>(path, *longs, walk);
  } else if (const auto* doubles = dynamic_cast<const Zeto::Data::ListValueDouble*>(&v)) {
    ReachElements<Zeto::Data::DoubleValue>(path, *doubles, walk);
  } else if (const auto* blobs = dynamic_cast<const Zeto::Data::ListValueBlob*>(&v)) {
    ReachElements<Zeto::Data::BlobValue>(path, *blobs, walk);
  } else if (const auto* strings = dynamic_cast<const Zeto::Data::ListValueString*>(&v)) {
    ReachElements<Zeto::Data::StringValue>(path, *strings, walk);
  } else if (const auto* secrets = dynamic_cast<const Zeto::Data::ListValueSecret*>(&v)) {
    ReachElements<Zeto::Data::SecretValue>(path, *secrets, walk);
  } else if (const auto* error = dynamic_cast<const Zeto::Data::ErrorValue*>(&v)) {
    const boost::string_view name = TakeSegment(path);
    ReachField(name, path, *error, false, walk);
  } else if (const auto* structure = dynamic_cast<const Zeto::Data::StructValue*>(&v)) {
    ReachStruct(path, *structure, walk);
  }
  // A primitive with a path left reaches nothing.
}

// What the extraction makes of one delivered value: the strings it names (in
// order) and, for the first part that cannot name an object, its message.
bool Collect(const DataValuePtr& value, std::vector<std::string>& objects,
             std::vector<std::string>& messages) {
  const Zeto::Data::DataValue& v = *value;
  if (const auto* text = dynamic_cast<const Zeto::Data::StringValue*>(&v)) {
    objects.push_back(text->GetValue());
    return true;
  }
  if (const auto* strings = dynamic_cast<const Zeto::Data::ListValueString*>(&v)) {
    objects.insert(objects.end(), strings->GetElements().begin(), strings->GetElements().end());
    return !strings->GetElements().empty();
  }
  if (const auto* optional = dynamic_cast<const Zeto::Data::OptionalValue*>(&v)) {
    return !optional->GetValue() || Collect(optional->GetValue(), objects, messages);
  }
  if (const auto* list = dynamic_cast<const Zeto::Data::ListValue*>(&v)) {
    if (list->GetElements().empty()) return false;
    for (const auto& element : list->GetElements()) {
      if (element && !Collect(element, objects, messages)) return false;
    }
    return true;
  }
  const char* kind = "";
  switch (v.GetType()) {
    case DataType::Void:
      kind = "VoidValue";
      break;
    case DataType::Integer:
      kind = "IntegerValue";
      break;
    case DataType::Double:
      kind = "DoubleValue";
      break;
    case DataType::Boolean:
      kind = "BooleanValue";
      break;
    case DataType::Blob:
      kind = "BlobValue";
      break;
    case DataType::Secret:
      kind = "SecretValue";
      break;
    case DataType::Error:
      kind = "ErrorValue";
      break;
    case DataType::Struct:
      kind = "StructValue";
      break;
    case DataType::List:
      if (dynamic_cast<const Zeto::Data::ListValueBool*>(&v)) kind = "ListValueBool";
      if (dynamic_cast<const Zeto::Data::ListValueLong*>(&v)) kind = "ListValueLong";
      if (dynamic_cast<const Zeto::Data::ListValueDouble*>(&v)) kind = "ListValueDouble";
      if (dynamic_cast<const Zeto::Data::ListValueBlob*>(&v)) kind = "ListValueBlob";
      if (dynamic_cast<const Zeto::Data::ListValueSecret*>(&v)) kind = "ListValueSecret";
      break;
    default:
      break;
  }
  messages.push_back(std::string(kind) + " not supported");
  return false;
}

std::vector<std::string> Texts(const std::list<BaseMessage>& messages) {
  std::vector<std::string> texts;
  for (const BaseMessage& message : messages) {
    FUZZ_CHECK(message.id == "zeto.authz.error.extract.args", "a message " + message.id);
    FUZZ_CHECK(message.defaultMessage.compare(0, kExtract.size(), kExtract) == 0,
               "a message text " + message.defaultMessage);
    texts.push_back(message.defaultMessage.substr(kExtract.size()));
  }
  return texts;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "[" + text + "]";
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = text.find('\n');
  if (newline == std::string::npos) return 0;
  const std::string path = text.substr(0, newline);
  std::string error;
  const DataValuePtr input = Zeto::Authz::Tool::ParseInputValue(text.substr(newline + 1), error);
  if (!input) return 0;

  // The reference.
  boost::string_view rest(path);
  TakeSegment(rest);  // the method name
  const bool hasPath = !rest.empty();
  Walk expected;
  if (hasPath) Reach(rest, input, expected);

  // The walker.
  std::vector<DataValuePtr> delivered;
  std::list<BaseMessage> walkMessages;
  const bool walked = AuthzInfo::RemoveMethodNameAndVisitValueByPath(
      path, input, [&delivered](const DataValuePtr& value) { delivered.push_back(value); },
      walkMessages);
  FUZZ_CHECK(walked == hasPath, "the walk returns " + std::to_string(walked));
  const std::vector<std::string> walkTexts = Texts(walkMessages);
  if (!hasPath) {
    FUZZ_CHECK(delivered.empty() && walkTexts.size() == 1 &&
                   walkTexts[0] ==
                       "Invalid input - there is no methodName in DataValue: " + input->ToString(),
               "a path without anything after its method name: " + Join(walkTexts));
  } else {
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (const DataValuePtr& value : delivered) got.push_back(Name(*value));
    for (const DataValuePtr& value : expected.delivered) want.push_back(Name(*value));
    FUZZ_CHECK(got == want, "delivered " + Join(got) + ", the reference reaches " + Join(want));
    FUZZ_CHECK(walkTexts == expected.messages,
               "messages " + Join(walkTexts) + ", the reference's " + Join(expected.messages));
  }

  // The extraction over the same path.
  auto params = std::make_shared<std::vector<Zeto::Authz::MethodParamsPrivilege>>();
  const auto privileges = std::make_shared<std::vector<std::string>>(1, "P");
  params->emplace_back(path, "i.m", privileges);
  std::vector<Zeto::Authz::MethodCollectionPrivilege> records;
  std::list<BaseMessage> messages;
  const bool extracted =
      AuthzInfo::ExtractFromArguments(params, input, std::back_inserter(records), messages);
  std::vector<std::string> objects;
  bool collected = hasPath;
  if (hasPath) {
    std::vector<std::string> refusals;
    for (const DataValuePtr& value : expected.delivered) {
      if (!Collect(value, objects, refusals)) collected = false;
    }
    // The walk's messages and the refusals interleave as the values are
    // reached; each kind keeps its own order.
    const std::vector<std::string> all = Texts(messages);
    std::vector<std::string> walkPart;
    std::vector<std::string> refusalPart;
    const std::string refused = " not supported";
    for (const std::string& m : all) {
      const bool refusal = m.size() > refused.size() &&
                           m.compare(m.size() - refused.size(), refused.size(), refused) == 0;
      (refusal ? refusalPart : walkPart).push_back(m);
    }
    FUZZ_CHECK(walkPart == expected.messages && refusalPart == refusals,
               "extraction messages " + Join(all));
  } else {
    FUZZ_CHECK(Texts(messages) == walkTexts,
               "extraction messages " + Zeto::Fuzz::Describe(messages));
  }
  FUZZ_CHECK(extracted == collected, "the extraction returns " + std::to_string(extracted));
  std::vector<std::string> written;
  for (const auto& record : records) {
    FUZZ_CHECK(record.method == "i.m" && record.path == path && record.privileges == privileges,
               "a requirement carries another operation, path or list");
    written.push_back(record.objectId);
  }
  FUZZ_CHECK(written == objects,
             "requirements on " + Join(written) + ", the reference names " + Join(objects));
  return 0;
}
