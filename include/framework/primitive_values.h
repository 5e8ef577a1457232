// SPDX-License-Identifier: Apache-2.0
// The scalar value kinds: void, integer, double, boolean, string, secret and
// blob. Each is made with GetInstance and read with GetValue.
#ifndef FRAMEWORK_PRIMITIVE_VALUES_H_
#define FRAMEWORK_PRIMITIVE_VALUES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/export.h"
#include "framework/value_kind.h"

namespace Zeto {
namespace Data {

class ZETO_EXPORT VoidValue final : public ValueKind<DataType::Void> {
 public:
  static std::shared_ptr<VoidValue> GetInstance();
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;
};

class ZETO_EXPORT IntegerValue final : public ValueKind<DataType::Integer> {
 public:
  static std::shared_ptr<IntegerValue> GetInstance(int64_t value);
  int64_t GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit IntegerValue(int64_t value) : value_(value) {}
  int64_t value_;
};

class ZETO_EXPORT DoubleValue final : public ValueKind<DataType::Double> {
 public:
  static std::shared_ptr<DoubleValue> GetInstance(double value);
  double GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit DoubleValue(double value) : value_(value) {}
  double value_;
};

class ZETO_EXPORT BooleanValue final : public ValueKind<DataType::Boolean> {
 public:
  static std::shared_ptr<BooleanValue> GetInstance(bool value);
  bool GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit BooleanValue(bool value) : value_(value) {}
  bool value_;
};

// Text form: the text in double quotes, with quotes, backslashes and control
// characters escaped.
class ZETO_EXPORT StringValue final : public ValueKind<DataType::String> {
 public:
  static std::shared_ptr<StringValue> GetInstance(std::string value);
  const std::string& GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit StringValue(std::string value) : value_(std::move(value)) {}
  std::string value_;
};

// A secret (a password, a token): its text form is always "<secret>".
class ZETO_EXPORT SecretValue final : public ValueKind<DataType::Secret> {
 public:
  static std::shared_ptr<SecretValue> GetInstance(std::string value);
  const std::string& GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit SecretValue(std::string value) : value_(std::move(value)) {}
  std::string value_;
};

// Raw bytes; the text form gives only their number ("<blob 3 bytes>").
class ZETO_EXPORT BlobValue final : public ValueKind<DataType::Blob> {
 public:
  static std::shared_ptr<BlobValue> GetInstance(std::string bytes);
  const std::string& GetValue() const { return value_; }
  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  explicit BlobValue(std::string bytes) : value_(std::move(bytes)) {}
  std::string value_;
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_PRIMITIVE_VALUES_H_
