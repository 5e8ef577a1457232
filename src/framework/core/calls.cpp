// SPDX-License-Identifier: Apache-2.0
#include "framework/async_api_provider.h"
#include "framework/method_result.h"

namespace Zeto {
namespace Core {

// Makes method results that carry either an error or an output, with the other pointer null. The
// last constructor argument follows from the factory called, not from the pointer, so a null error
// still makes an error result.
MethodResult::~MethodResult() = default;
AsyncApiProvider::~AsyncApiProvider() = default;

std::shared_ptr<const MethodResult> MethodResult::GetErrorInstance(
    const std::shared_ptr<const Data::ErrorValue>& error) {
  return std::shared_ptr<const MethodResult>(new MethodResult(nullptr, error, true));
}

std::shared_ptr<const MethodResult> MethodResult::GetOutputInstance(
    const std::shared_ptr<const Data::DataValue>& output) {
  return std::shared_ptr<const MethodResult>(new MethodResult(output, nullptr, false));
}

}  // namespace Core
}  // namespace Zeto
