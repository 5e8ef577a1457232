// SPDX-License-Identifier: Apache-2.0
// The activation of a call: what the framework knows about its caller. A
// null authnData means that the caller is not authenticated.
#ifndef FRAMEWORK_ACTIVATION_H_
#define FRAMEWORK_ACTIVATION_H_

#include <memory>
#include <string>

namespace Zeto {
namespace Core {

struct AuthenticationData {
  std::string userName;
  std::string schemeId;
};

struct AsyncActivation {
  std::shared_ptr<const AuthenticationData> authnData;
};

struct ActivationHelpers {
  // The caller's user name; empty when the activation or its authnData is null.
  static std::string ExtractUsername(const std::shared_ptr<AsyncActivation>& activation) {
    if (!activation || !activation->authnData) return std::string();
    return activation->authnData->userName;
  }
};

}  // namespace Core
}  // namespace Zeto
#endif  // FRAMEWORK_ACTIVATION_H_
