// SPDX-License-Identifier: Apache-2.0
// MethodIdentifier names the operation of a call: an interface name (a dotted
// identifier such as shop.orders.Billing) and a method name.
#ifndef FRAMEWORK_METHOD_IDENTIFIER_H_
#define FRAMEWORK_METHOD_IDENTIFIER_H_

#include <string>
#include <utility>

namespace Zeto {
namespace Core {

class MethodIdentifier {
 public:
  MethodIdentifier(std::string interfaceName, std::string methodName)
      : interfaceName_(std::move(interfaceName)), methodName_(std::move(methodName)) {}

  const std::string& GetInterfaceName() const { return interfaceName_; }
  const std::string& GetMethodName() const { return methodName_; }
  // The operation identifier: interface name, ".", method name.
  std::string ToString() const { return interfaceName_ + "." + methodName_; }

 private:
  std::string interfaceName_;
  std::string methodName_;
};

}  // namespace Core
}  // namespace Zeto
#endif  // FRAMEWORK_METHOD_IDENTIFIER_H_
