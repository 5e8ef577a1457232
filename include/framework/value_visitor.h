// SPDX-License-Identifier: Apache-2.0
// ValueVisitor has one operation per value kind; DataValue::AcceptVisitor
// calls the one that matches the value.
#ifndef FRAMEWORK_VALUE_VISITOR_H_
#define FRAMEWORK_VALUE_VISITOR_H_

#include <memory>

#include "framework/export.h"

namespace Zeto {
namespace Data {

// Double-dispatch interface for data values: a value hands itself, as a shared pointer to its
// concrete const class, to the operation for its kind, so a visitor needs neither type codes nor
// casts. The operations return nothing, so a visitor that computes something has to keep the
// result in its own state. Forward declarations are enough here because the classes appear only as
// pointer targets.
class VoidValue;
class IntegerValue;
class DoubleValue;
class BooleanValue;
class BlobValue;
class StringValue;
class SecretValue;
class ErrorValue;
class OptionalValue;
class ListValue;
class ListValueBool;
class ListValueLong;
class ListValueDouble;
class ListValueBlob;
class ListValueString;
class ListValueSecret;
class StructValue;

// Every operation is pure, so a visitor must implement all of them before it can be instantiated,
// and adding a kind breaks existing visitors at compile time instead of letting values pass
// unnoticed.
class ZETO_EXPORT ValueVisitor {
 public:
  virtual void VisitVoid(const std::shared_ptr<const VoidValue>& value) = 0;
  virtual void VisitInteger(const std::shared_ptr<const IntegerValue>& value) = 0;
  virtual void VisitDouble(const std::shared_ptr<const DoubleValue>& value) = 0;
  virtual void VisitBoolean(const std::shared_ptr<const BooleanValue>& value) = 0;
  virtual void VisitBlob(const std::shared_ptr<const BlobValue>& value) = 0;
  virtual void VisitString(const std::shared_ptr<const StringValue>& value) = 0;
  virtual void VisitSecret(const std::shared_ptr<const SecretValue>& value) = 0;
  virtual void VisitError(const std::shared_ptr<const ErrorValue>& value) = 0;
  virtual void VisitOptional(const std::shared_ptr<const OptionalValue>& value) = 0;
  virtual void VisitList(const std::shared_ptr<const ListValue>& value) = 0;
  // The typed lists have operations of their own; handling VisitList alone does not cover them.
  virtual void VisitListBool(const std::shared_ptr<const ListValueBool>& value) = 0;
  virtual void VisitListLong(const std::shared_ptr<const ListValueLong>& value) = 0;
  virtual void VisitListDouble(const std::shared_ptr<const ListValueDouble>& value) = 0;
  virtual void VisitListBlob(const std::shared_ptr<const ListValueBlob>& value) = 0;
  virtual void VisitListString(const std::shared_ptr<const ListValueString>& value) = 0;
  virtual void VisitListSecret(const std::shared_ptr<const ListValueSecret>& value) = 0;
  virtual void VisitStruct(const std::shared_ptr<const StructValue>& value) = 0;
  virtual ~ValueVisitor();
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_VALUE_VISITOR_H_
