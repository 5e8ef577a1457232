// SPDX-License-Identifier: Apache-2.0
// Reads an error value the way the caller of a refused call sees it: its
// "messages" as texts, its "error_type" and "data" fields, and a whole
// result in one line. Null and values of the wrong shape never crash a
// reader; they show as markers that never equal what a test expects.
#ifndef AUTHZ_TESTS_ERROR_READER_H_
#define AUTHZ_TESTS_ERROR_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/method_result.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"

namespace TestSupport {

// One message structure of an error's "messages" list, as texts.
struct MessageTexts {
  std::string id;
  std::string defaultMessage;
  std::vector<std::string> args;
  bool operator==(const MessageTexts& other) const {
    return id == other.id && defaultMessage == other.defaultMessage && args == other.args;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MessageTexts& message) {
  out << "{" << message.id << ", \"" << message.defaultMessage << "\", [";
  for (const std::string& arg : message.args) out << arg << ";";
  return out << "]}";
}

// The text of the string field `name`, or "<missing name>".
inline std::string StringField(const Zeto::Data::CompoundValue& value, const std::string& name) {
  const auto field = std::dynamic_pointer_cast<const Zeto::Data::StringValue>(value.GetField(name));
  return field ? field->GetValue() : "<missing " + name + ">";
}

// The "messages" field of `error` as texts, in order. Whatever is not a list
// of message structures (with a list of strings as "args") shows as a marker
// entry.
inline std::vector<MessageTexts> ErrorMessages(
    const std::shared_ptr<const Zeto::Data::ErrorValue>& error) {
  if (!error) return {MessageTexts{"<no error>", "", {}}};
  const auto list =
      std::dynamic_pointer_cast<const Zeto::Data::ListValue>(error->GetField("messages"));
  if (!list) return {MessageTexts{"<\"messages\" is not a list>", "", {}}};
  std::vector<MessageTexts> texts;
  for (const auto& element : list->GetElements()) {
    const auto message = std::dynamic_pointer_cast<const Zeto::Data::StructValue>(element);
    if (!message || message->GetName() != "com.brenex.zeto.std.localizable_message") {
      texts.push_back(MessageTexts{"<not a message structure>", "", {}});
      continue;
    }
    MessageTexts text{StringField(*message, "id"), StringField(*message, "default_message"), {}};
    const auto args =
        std::dynamic_pointer_cast<const Zeto::Data::ListValueString>(message->GetField("args"));
    text.args = args ? args->GetElements()
                     : std::vector<std::string>{"<\"args\" is not a list of strings>"};
    texts.push_back(std::move(text));
  }
  return texts;
}

// The "error_type" number of `error`, or -1 when there is none.
inline int64_t ErrorType(const std::shared_ptr<const Zeto::Data::ErrorValue>& error) {
  const auto type = std::dynamic_pointer_cast<const Zeto::Data::IntegerValue>(
      error ? error->GetField("error_type") : nullptr);
  return type ? type->GetValue() : -1;
}

// True when the "data" field of `error` is an optional without value.
inline bool DataIsUnset(const std::shared_ptr<const Zeto::Data::ErrorValue>& error) {
  const auto data = std::dynamic_pointer_cast<const Zeto::Data::OptionalValue>(
      error ? error->GetField("data") : nullptr);
  return data && !data->IsSet();
}

// A result in one line: the output text of a success ("done" from the
// NextProvider), else the error's name followed by each message as
// " id(argument, argument)".
inline std::string Describe(const std::shared_ptr<const Zeto::Core::MethodResult>& result) {
  if (!result) return "<no result>";
  if (!result->IsError()) {
    const auto output =
        std::dynamic_pointer_cast<const Zeto::Data::StringValue>(result->GetOutput());
    return output ? output->GetValue() : "<output>";
  }
  if (!result->GetError()) return "<error result without error>";
  std::string text = result->GetError()->GetName();
  for (const MessageTexts& message : ErrorMessages(result->GetError())) {
    text += " " + message.id + "(";
    for (std::size_t i = 0; i < message.args.size(); ++i) {
      text += (i == 0 ? "" : ", ") + message.args[i];
    }
    text += ")";
  }
  return text;
}

}  // namespace TestSupport
#endif  // AUTHZ_TESTS_ERROR_READER_H_
