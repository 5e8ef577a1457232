// SPDX-License-Identifier: Apache-2.0
// ValueKind is the common base of the concrete value classes: it fixes the
// type code that GetType reports and that DataValue::cast compares with.
#ifndef FRAMEWORK_VALUE_KIND_H_
#define FRAMEWORK_VALUE_KIND_H_

#include "framework/data_value.h"

namespace Zeto {
namespace Data {

template <DataType Type>
class ValueKind : public DataValue {
 public:
  static constexpr DataType kDataType = Type;
  DataType GetType() const override { return Type; }
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_VALUE_KIND_H_
