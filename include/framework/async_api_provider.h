// SPDX-License-Identifier: Apache-2.0
// AsyncApiProvider is one link of the framework's provider chain. Invoke
// receives every call; the provider answers it, now or later, through the
// result callback, or passes it on to another provider.
#ifndef FRAMEWORK_ASYNC_API_PROVIDER_H_
#define FRAMEWORK_ASYNC_API_PROVIDER_H_

#include <memory>
#include <string>

#include "framework/activation.h"
#include "framework/async_api_result_cb.h"
#include "framework/data_value.h"
#include "framework/export.h"
#include "framework/method_identifier.h"

namespace Zeto {
namespace Core {

class ZETO_EXPORT AsyncApiProvider {
 public:
  virtual std::string ToString() const = 0;
  virtual void Invoke(const std::shared_ptr<const MethodIdentifier>& method,
                      const std::shared_ptr<const Data::DataValue>& input,
                      const std::shared_ptr<AsyncActivation>& activation,
                      const AsyncApiResultCb& resultCb) = 0;
  virtual ~AsyncApiProvider();
};

}  // namespace Core
}  // namespace Zeto
#endif  // FRAMEWORK_ASYNC_API_PROVIDER_H_
