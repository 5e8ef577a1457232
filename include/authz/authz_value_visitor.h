// SPDX-License-Identifier: Apache-2.0
// AuthzInfo::AuthzValueVisitor turns a value that a parameter path reached
// into requirements: one MethodCollectionPrivilege per string, carrying the
// parameter requirement's privileges, operation and path. Only strings can
// name objects: a string, a list of strings, or generic lists and optionals
// holding them. Any other kind is refused with a message naming the kind; an
// empty list is refused silently. AuthzInfo::ExtractFromArguments, defined
// here too, drives it over every parameter requirement of a call.
#ifndef AUTHZ_AUTHZ_VALUE_VISITOR_H_
#define AUTHZ_AUTHZ_VALUE_VISITOR_H_

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "authz/authz_info.h"
#include "authz/internal/contained_values.h"
#include "authz/internal/extract_args_message.h"
#include "authz/method_collection_privilege.h"
#include "authz/method_params_privilege.h"
#include "authz/privilege_list.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/value_visitor.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

// OutputIterator: an output iterator that accepts MethodCollectionPrivilege.
// The parameter requirement, the iterator and the message list must outlive the
// visitor.
template <typename OutputIterator>
class AuthzInfo::AuthzValueVisitor : public Data::ValueVisitor {
 public:
  AuthzValueVisitor(const MethodParamsPrivilege& param, OutputIterator& out,
                    std::list<BaseMessage>& messages)
      : privileges(&param.privileges),
        method(&param.method),
        path(&param.path),
        out(&out),
        messages(messages) {}

  // True when the visited value was accepted (everything in it named an
  // object, or it was an optional without value).
  bool IsCollected() const { return collected; }

  // Zeto::Data::ValueVisitor
  void VisitVoid(const std::shared_ptr<const Data::VoidValue>&) override {
    refuse("VoidValue not supported");
  }
  void VisitInteger(const std::shared_ptr<const Data::IntegerValue>&) override {
    refuse("IntegerValue not supported");
  }
  void VisitDouble(const std::shared_ptr<const Data::DoubleValue>&) override {
    refuse("DoubleValue not supported");
  }
  void VisitBoolean(const std::shared_ptr<const Data::BooleanValue>&) override {
    refuse("BooleanValue not supported");
  }
  void VisitBlob(const std::shared_ptr<const Data::BlobValue>&) override {
    refuse("BlobValue not supported");
  }
  void VisitString(const std::shared_ptr<const Data::StringValue>& value) override {
    write(value->GetValue());
    collected = true;
  }
  void VisitSecret(const std::shared_ptr<const Data::SecretValue>&) override {
    refuse("SecretValue not supported");
  }
  void VisitError(const std::shared_ptr<const Data::ErrorValue>&) override {
    refuse("ErrorValue not supported");
  }
  // An optional without value requires nothing.
  void VisitOptional(const std::shared_ptr<const Data::OptionalValue>& value) override {
    const Data::DataValuePtr& held = value->GetValue();
    collected = collectContained(&held, &held + 1);
  }
  void VisitList(const std::shared_ptr<const Data::ListValue>& value) override {
    const Data::ListValue::Elements& elements = value->GetElements();
    collected =
        !elements.empty() && collectContained(elements.data(), elements.data() + elements.size());
  }
  void VisitListBool(const std::shared_ptr<const Data::ListValueBool>&) override {
    refuse("ListValueBool not supported");
  }
  void VisitListLong(const std::shared_ptr<const Data::ListValueLong>&) override {
    refuse("ListValueLong not supported");
  }
  void VisitListDouble(const std::shared_ptr<const Data::ListValueDouble>&) override {
    refuse("ListValueDouble not supported");
  }
  void VisitListBlob(const std::shared_ptr<const Data::ListValueBlob>&) override {
    refuse("ListValueBlob not supported");
  }
  void VisitListString(const std::shared_ptr<const Data::ListValueString>& value) override {
    for (const std::string& element : value->GetElements()) {
      write(element);
      collected = true;
    }
  }
  void VisitListSecret(const std::shared_ptr<const Data::ListValueSecret>&) override {
    refuse("ListValueSecret not supported");
  }
  void VisitStruct(const std::shared_ptr<const Data::StructValue>&) override {
    refuse("StructValue not supported");
  }

 private:
  // Collects every value held in [first, last), looking through optionals
  // and lists (null values require nothing). Stops at the first value not
  // accepted, or at an empty list: the extraction fails then, and its output
  // is discarded.
  bool collectContained(const Data::DataValuePtr* first, const Data::DataValuePtr* last) {
    return Detail::ForEachContained(
        first, last, true,
        [this](const Data::DataValue& value) {
          AuthzValueVisitor next(*this);
          next.collected = false;
          value.AcceptVisitor(next);
          return next.collected;
        },
        [] { return false; });
  }

  void write(const std::string& objectId) {
    **out = MethodCollectionPrivilege(objectId, *method, *path, *privileges);
    ++*out;
  }

  void refuse(const char* text) { messages.push_back(Detail::ExtractArgsMessage(text)); }

  const PrivilegeList* privileges;
  const std::string* method;
  const std::string* path;
  OutputIterator* out;
  std::list<BaseMessage>& messages;
  bool collected = false;
};

template <typename OutputIterator>
bool AuthzInfo::ExtractFromArguments(
    const std::shared_ptr<std::vector<MethodParamsPrivilege>>& paramPrivileges,
    const std::shared_ptr<const Data::DataValue>& input, OutputIterator out,
    std::list<BaseMessage>& messages) {
  if (!paramPrivileges) return true;
  for (const MethodParamsPrivilege& param : *paramPrivileges) {
    // The callback holds one pointer, so that the copy each step of the walk
    // makes of it stays small.
    struct Walk {
      const MethodParamsPrivilege& param;
      OutputIterator& out;
      std::list<BaseMessage>& messages;
      bool failed;
    } walk{param, out, messages, false};
    const auto collect = [&walk](const std::shared_ptr<const Data::DataValue>& value) {
      AuthzValueVisitor<OutputIterator> visitor(walk.param, walk.out, walk.messages);
      value->AcceptVisitor(visitor);
      if (!visitor.IsCollected()) walk.failed = true;
    };
    if (!RemoveMethodNameAndVisitValueByPath(param.path, input, collect, messages)) {
      return false;
    }
    if (walk.failed) return false;
  }
  return true;
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_AUTHZ_VALUE_VISITOR_H_
