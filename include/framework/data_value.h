// SPDX-License-Identifier: Apache-2.0
// DataValue is the framework's dynamic value: the input of every call and the
// output or error of its result. Values are always owned by std::shared_ptr
// and are immutable once shared (a compound value is filled with SetField
// while it is being built, before anyone else sees it).
#ifndef FRAMEWORK_DATA_VALUE_H_
#define FRAMEWORK_DATA_VALUE_H_

#include <memory>
#include <string>

#include "framework/export.h"

namespace Zeto {
namespace Data {

enum class DataType {
  Integer = 0,
  Double = 1,
  Boolean = 2,
  Blob = 3,
  String = 4,
  Secret = 5,
  Error = 6,
  Optional = 7,
  List = 8,  // generic and typed lists alike
  Struct = 9,
  Void = 10
};

class ValueVisitor;

class ZETO_EXPORT DataValue : public std::enable_shared_from_this<DataValue> {
 public:
  virtual DataType GetType() const = 0;
  // The value's text form; a secret never shows its content ("<secret>").
  virtual std::string ToString() const = 0;
  // Calls the visitor's operation for this value's kind.
  virtual void AcceptVisitor(ValueVisitor& visitor) const = 0;
  virtual ~DataValue();

  // Shares ownership with this value as a T, or null when the value is not of
  // T's kind. Throws std::bad_weak_ptr when the value is not owned by a
  // std::shared_ptr. The result is writable so that a value still being built
  // (an error value made by the adapter, say) can be completed with SetField.
  template <typename T>
  std::shared_ptr<T> cast() const {
    std::shared_ptr<const DataValue> self = shared_from_this();
    if (GetType() != T::kDataType) return nullptr;
    return std::const_pointer_cast<T>(std::dynamic_pointer_cast<const T>(self));
  }

 protected:
  DataValue() = default;
  DataValue(const DataValue&) = default;
  DataValue& operator=(const DataValue&) = default;
};

using DataValuePtr = std::shared_ptr<const DataValue>;

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_DATA_VALUE_H_
