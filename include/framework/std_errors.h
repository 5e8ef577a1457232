// SPDX-License-Identifier: Apache-2.0
// The framework's standard errors in native form. Their value form is an
// ErrorValue named after the error, with the fields "messages" (a list of
// message structures), "data" (an optional) and "error_type" (an integer).
#ifndef FRAMEWORK_STD_ERRORS_H_
#define FRAMEWORK_STD_ERRORS_H_

#include <cstdint>
#include <list>
#include <memory>

#include "framework/data_value.h"
#include "framework/export.h"
#include "framework/native_to_value_adapter.h"
#include "messages/base_message.h"

namespace Com {
namespace Brenex {
namespace Zeto {
namespace Std {
namespace Errors {

struct Error {
  std::list<::Zeto::BaseMessage> messages;
  std::shared_ptr<const ::Zeto::Data::DataValue> data;  // null: no data
  int64_t error_type = 0;
};

struct Unauthorized : Error {
  static constexpr int64_t kErrorType = 21;
  static constexpr const char* kValueName = "com.brenex.zeto.std.errors.unauthorized";
  Unauthorized() { error_type = kErrorType; }
};

struct OperationNotFound : Error {
  static constexpr int64_t kErrorType = 13;
  static constexpr const char* kValueName = "com.brenex.zeto.std.errors.operation_not_found";
  OperationNotFound() { error_type = kErrorType; }
};

}  // namespace Errors
}  // namespace Std
}  // namespace Zeto
}  // namespace Brenex
}  // namespace Com

namespace Zeto {
namespace Data {

template <>
struct ZETO_EXPORT NativeToValueAdapter::AdaptMethod<Com::Brenex::Zeto::Std::Errors::Unauthorized> {
  static AdaptStep Get(const Com::Brenex::Zeto::Std::Errors::Unauthorized& error);
};

template <>
struct ZETO_EXPORT
    NativeToValueAdapter::AdaptMethod<Com::Brenex::Zeto::Std::Errors::OperationNotFound> {
  static AdaptStep Get(const Com::Brenex::Zeto::Std::Errors::OperationNotFound& error);
};

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_STD_ERRORS_H_
