// SPDX-License-Identifier: Apache-2.0
// MethodResult is what a call answers: an output value, or an error value
// when IsError() is true.
#ifndef FRAMEWORK_METHOD_RESULT_H_
#define FRAMEWORK_METHOD_RESULT_H_

#include <memory>
#include <utility>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/export.h"

namespace Zeto {
namespace Core {

class ZETO_EXPORT MethodResult {
 public:
  MethodResult(std::shared_ptr<const Data::DataValue> output,
               std::shared_ptr<const Data::ErrorValue> error, bool isError)
      : output_(std::move(output)), error_(std::move(error)), isError_(isError) {}
  virtual ~MethodResult();

  const std::shared_ptr<const Data::DataValue>& GetOutput() const { return output_; }
  const std::shared_ptr<const Data::ErrorValue>& GetError() const { return error_; }
  bool IsError() const { return isError_; }

  // An error result: no output, the given error.
  static std::shared_ptr<const MethodResult> GetErrorInstance(
      const std::shared_ptr<const Data::ErrorValue>& error);
  // A successful result carrying `output`.
  static std::shared_ptr<const MethodResult> GetOutputInstance(
      const std::shared_ptr<const Data::DataValue>& output);

 private:
  std::shared_ptr<const Data::DataValue> output_;
  std::shared_ptr<const Data::ErrorValue> error_;
  bool isError_;
};

}  // namespace Core
}  // namespace Zeto
#endif  // FRAMEWORK_METHOD_RESULT_H_
