// SPDX-License-Identifier: Apache-2.0
// ErrorFactory makes the value form of a standard error: from a native error
// structure, or from a message list that becomes its "messages" field.
#ifndef FRAMEWORK_ERROR_FACTORY_H_
#define FRAMEWORK_ERROR_FACTORY_H_

#include <list>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/localization.h"
#include "framework/native_to_value_adapter.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"
#include "framework/std_errors.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Data {

class DynamicStructure;

namespace Detail {

inline L10n::RequestLocalizer DefaultRequestLocalizer() {
  return L10n::RequestLocalizer(std::make_shared<const L10n::Localizer>(),
                                std::make_shared<const L10n::LocaleSpec>());
}

// T may be adapted natively: it is none of the forms that have overloads of
// their own.
template <typename T>
using IsNativeError =
    std::integral_constant<bool, !std::is_same<T, std::list<BaseMessage>>::value &&
                                     !std::is_same<T, std::shared_ptr<const ListValue>>::value &&
                                     !std::is_same<T, DynamicStructure>::value>;

}  // namespace Detail

struct ErrorFactory {
  // The messages as a list of message structures, or null when they cannot
  // be adapted.
  static std::shared_ptr<const ListValue> CastMessages(const std::list<BaseMessage>& messages) {
    std::shared_ptr<const DataValue> value;
    std::list<BaseMessage> adapterMessages;
    NativeToValueAdapter::Adapt(
        &messages, &NativeToValueAdapter::ListBeginMethod<BaseMessage, std::list<BaseMessage>, 1>,
        &value, adapterMessages, Detail::DefaultRequestLocalizer());
    if (!value || value->GetType() != DataType::List) return nullptr;
    return value->cast<ListValue>();
  }

  // The value form of a native standard error. Never null: should the
  // adapter fail, the value is built directly with the same fields, so that
  // a refusal always reaches its caller.
  template <typename T, typename = std::enable_if_t<Detail::IsNativeError<T>::value>>
  static std::shared_ptr<ErrorValue> GetError(const T& error) {
    std::shared_ptr<const DataValue> value;
    std::list<BaseMessage> adapterMessages;
    const bool adapted =
        NativeToValueAdapter::Adapt(&error, NativeToValueAdapter::AdaptMethod<T>::Get(error),
                                    &value, adapterMessages, Detail::DefaultRequestLocalizer());
    std::shared_ptr<ErrorValue> result = adapted && value ? value->cast<ErrorValue>() : nullptr;
    // Deliberate (see doc/design.md): never null.
    if (!result) result = BuildDirectly(error, T::kValueName);
    return result;
  }

  // The standard error T whose "messages" field holds `messages`.
  template <typename T>
  static std::shared_ptr<ErrorValue> GetError(const std::list<BaseMessage>& messages) {
    const T native;  // no messages, no data, T's error type
    const std::shared_ptr<ErrorValue> error = GetError(native);
    std::shared_ptr<const ListValue> list = CastMessages(messages);
    error->SetField("messages", std::move(list));
    return error;
  }

 private:
  static std::shared_ptr<ErrorValue> BuildDirectly(
      const Com::Brenex::Zeto::Std::Errors::Error& error, const char* name) {
    const std::shared_ptr<ErrorValue> value = ErrorValue::GetInstance(name);
    value->SetField("messages", CastMessages(error.messages));
    value->SetField(
        "data", error.data ? OptionalValue::GetInstance(error.data) : OptionalValue::GetInstance());
    value->SetField("error_type", IntegerValue::GetInstance(error.error_type));
    return value;
  }
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_ERROR_FACTORY_H_
