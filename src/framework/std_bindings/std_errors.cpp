// SPDX-License-Identifier: Apache-2.0
#include "framework/std_errors.h"

#include "framework/compound_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"

namespace Zeto {
namespace Data {
namespace {

namespace Errors = Com::Brenex::Zeto::Std::Errors;

// Builds the error value of a native T; its messages are queued for their
// own steps by the list step.
template <typename T>
bool AdaptError(NativeConstPtr native, std::shared_ptr<const DataValue>* slot, Deque& queue,
                std::list<BaseMessage>& messages) {
  // The cast is unchecked: this step must be paired with a native object of exactly type T, as the
  // Get methods below do.
  const T& error = *static_cast<const T*>(native);
  const std::shared_ptr<ErrorValue> value = ErrorValue::GetInstance(T::kValueName);
  // The list step fills this local slot during the call. SetField must come after it, since the
  // pointer is still null before.
  std::shared_ptr<const DataValue> list;
  if (!NativeToValueAdapter::ListBeginMethod<BaseMessage, std::list<BaseMessage>, 1>(
          &error.messages, &list, queue, messages)) {
    // On failure the caller's slot is left untouched.
    return false;
  }
  value->SetField("messages", list);
  // The field is set even without data, then holding an empty optional.
  value->SetField(
      "data", error.data ? OptionalValue::GetInstance(error.data) : OptionalValue::GetInstance());
  value->SetField("error_type", IntegerValue::GetInstance(error.error_type));
  *slot = value;
  return true;
}

}  // namespace

AdaptStep NativeToValueAdapter::AdaptMethod<Errors::Unauthorized>::Get(
    const Errors::Unauthorized&) {
  // The argument serves only to select the overload; its content is not read.
  return &AdaptError<Errors::Unauthorized>;
}

AdaptStep NativeToValueAdapter::AdaptMethod<Errors::OperationNotFound>::Get(
    const Errors::OperationNotFound&) {
  return &AdaptError<Errors::OperationNotFound>;
}

}  // namespace Data
}  // namespace Zeto
