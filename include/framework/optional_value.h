// SPDX-License-Identifier: Apache-2.0
// OptionalValue holds one value or none ("unset"); its text form is "null"
// when unset and the held value's text form otherwise.
#ifndef FRAMEWORK_OPTIONAL_VALUE_H_
#define FRAMEWORK_OPTIONAL_VALUE_H_

#include <memory>
#include <string>
#include <utility>

#include "framework/export.h"
#include "framework/value_kind.h"

namespace Zeto {
namespace Data {

class ZETO_EXPORT OptionalValue final : public ValueKind<DataType::Optional> {
 public:
  static std::shared_ptr<OptionalValue> GetInstance();
  static std::shared_ptr<OptionalValue> GetInstance(std::shared_ptr<const DataValue> value);
  bool IsSet() const { return value_ != nullptr; }
  // The held value; null when unset.
  const std::shared_ptr<const DataValue>& GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit OptionalValue(std::shared_ptr<const DataValue> value) : value_(std::move(value)) {}
  std::shared_ptr<const DataValue> value_;
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_OPTIONAL_VALUE_H_
