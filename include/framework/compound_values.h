// SPDX-License-Identifier: Apache-2.0
// Structure and error values: a name and named fields, kept in ascending
// byte order of field names. Text form: name "{" field ": " value, ... "}".
#ifndef FRAMEWORK_COMPOUND_VALUES_H_
#define FRAMEWORK_COMPOUND_VALUES_H_

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/export.h"
#include "framework/value_kind.h"

namespace Zeto {
namespace Data {

class ZETO_EXPORT CompoundValue : public DataValue {
 public:
  using Fields = std::map<std::string, std::shared_ptr<const DataValue>>;

  const std::string& GetName() const { return name_; }
  const Fields& GetFields() const { return fields_; }
  // The field's value, or null when the field is absent.
  std::shared_ptr<const DataValue> GetField(const std::string& name) const;
  // Sets (or replaces) a field while the value is being built.
  void SetField(std::string name, std::shared_ptr<const DataValue> value);

  std::string ToString() const override;

 protected:
  explicit CompoundValue(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
  Fields fields_;
};

class ZETO_EXPORT StructValue final : public CompoundValue {
 public:
  static constexpr DataType kDataType = DataType::Struct;
  static std::shared_ptr<StructValue> GetInstance(std::string name);
  DataType GetType() const override { return kDataType; }
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  using CompoundValue::CompoundValue;
};

class ZETO_EXPORT ErrorValue final : public CompoundValue {
 public:
  static constexpr DataType kDataType = DataType::Error;
  static std::shared_ptr<ErrorValue> GetInstance(std::string name);
  DataType GetType() const override { return kDataType; }
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  using CompoundValue::CompoundValue;
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_COMPOUND_VALUES_H_
