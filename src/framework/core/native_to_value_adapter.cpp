// SPDX-License-Identifier: Apache-2.0
#include "framework/native_to_value_adapter.h"

#include <string>
#include <vector>

#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"

namespace Zeto {
namespace Data {
namespace {

// Turns native objects into data values with a queue of steps instead of recursion. Adapt runs the
// first step on the output slot; a step may queue further entries, each with its own native
// object, step and slot, and Adapt runs them until the queue is empty. The step for a message
// builds its whole structure at once and queues nothing.
bool AdaptMessage(NativeConstPtr native, std::shared_ptr<const DataValue>* slot, Deque&,
                  std::list<BaseMessage>&) {
  const BaseMessage& message = *static_cast<const BaseMessage*>(native);
  const std::shared_ptr<StructValue> value =
      StructValue::GetInstance("com.brenex.zeto.std.localizable_message");
  value->SetField("id", StringValue::GetInstance(message.id));
  value->SetField("default_message", StringValue::GetInstance(message.defaultMessage));
  value->SetField("args", ListValueString::GetInstance(
                              std::vector<std::string>(message.args.begin(), message.args.end())));
  *slot = value;
  return true;
}

}  // namespace

bool NativeToValueAdapter::Adapt(NativeConstPtr native, AdaptStep step,
                                 std::shared_ptr<const DataValue>* out,
                                 std::list<BaseMessage>& messages,
                                 const L10n::RequestLocalizer& /*localizer*/) {
  if (native == nullptr || step == nullptr || out == nullptr) return false;
  Deque queue;
  bool ok = step(native, out, queue, messages);
  while (!queue.empty()) {
    // Copied, because pop_front destroys the queued entry and the step may itself add to the
    // queue.
    const BasicAdaptEntry entry = queue.front();
    queue.pop_front();
    if (entry.step == nullptr || entry.slot == nullptr) {
      ok = false;
      continue;
    }
    // The step stands before `&& ok` so that it still runs after an earlier failure, which the
    // result keeps.
    ok = entry.step(entry.native, entry.slot, queue, messages) && ok;
  }
  return ok;
}

AdaptStep NativeToValueAdapter::AdaptMethod<BaseMessage>::Get(const BaseMessage&) {
  return &AdaptMessage;
}

}  // namespace Data
}  // namespace Zeto
