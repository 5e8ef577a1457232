// SPDX-License-Identifier: Apache-2.0
// The native-to-value adapter turns a native structure into a DataValue.
// Adapt runs the structure's step function, which stores a value in its
// output slot and may queue further entries (a native element, its step,
// the slot to fill); Adapt then runs the queued entries in order until none
// is left.
#ifndef FRAMEWORK_NATIVE_TO_VALUE_ADAPTER_H_
#define FRAMEWORK_NATIVE_TO_VALUE_ADAPTER_H_

#include <deque>
#include <list>
#include <memory>

#include "framework/data_value.h"
#include "framework/export.h"
#include "framework/list_values.h"
#include "framework/localization.h"
#include "messages/base_message.h"

namespace Zeto {

// An untyped pointer to a native structure; each step knows its real type.
using NativeConstPtr = const void*;

namespace Data {

struct BasicAdaptEntry;
using Deque = std::deque<BasicAdaptEntry>;

// A step: adapts the native structure into *slot, queueing what it leaves to
// later steps; false (with a message) when the structure cannot be adapted.
using AdaptStep = bool (*)(NativeConstPtr native, std::shared_ptr<const DataValue>* slot,
                           Deque& queue, std::list<BaseMessage>& messages);

struct BasicAdaptEntry {
  NativeConstPtr native;
  AdaptStep step;
  std::shared_ptr<const DataValue>* slot;
};

struct ZETO_EXPORT NativeToValueAdapter {
  // AdaptMethod<T>::Get(native) gives the step for a native T; specialised
  // for every native type that can be adapted.
  template <typename T>
  struct AdaptMethod;

  // Adapts `native` with `step` into *out. True when every step succeeded;
  // problems are appended to `messages`. The stand-in keeps texts in their
  // default language, whatever `localizer` asks for.
  static bool Adapt(NativeConstPtr native, AdaptStep step, std::shared_ptr<const DataValue>* out,
                    std::list<BaseMessage>& messages, const L10n::RequestLocalizer& localizer);

  // The step for a native container of E: an empty list value of kind
  // `ListKind` with one slot per element, each element queued with its own
  // step. Nothing is adapted recursively here.
  template <typename E, typename Container, int ListKind>
  static bool ListBeginMethod(NativeConstPtr native, std::shared_ptr<const DataValue>* slot,
                              Deque& queue, std::list<BaseMessage>& /*messages*/) {
    const Container& elements = *static_cast<const Container*>(native);
    const std::shared_ptr<ListValue> list = ListValue::GetInstance(ListKind);
    list->Reserve(elements.size());  // keeps the queued slots in place
    for (const E& element : elements) {
      std::shared_ptr<const DataValue>* elementSlot = list->Append(nullptr);
      queue.push_back(BasicAdaptEntry{&element, AdaptMethod<E>::Get(element), elementSlot});
    }
    *slot = list;
    return true;
  }
};

// A message becomes a structure named "com.brenex.zeto.std.localizable_message"
// with the fields "id", "default_message" and "args" (a list of strings).
template <>
struct ZETO_EXPORT NativeToValueAdapter::AdaptMethod<BaseMessage> {
  static AdaptStep Get(const BaseMessage& message);
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_NATIVE_TO_VALUE_ADAPTER_H_
