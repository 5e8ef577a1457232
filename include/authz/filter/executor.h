// SPDX-License-Identifier: Apache-2.0
// Executor is how a filter hands work to the framework's execution context:
// it takes a nullary job and must run it exactly once, at once or later, on
// any thread.
#ifndef AUTHZ_FILTER_EXECUTOR_H_
#define AUTHZ_FILTER_EXECUTOR_H_

#include <functional>

namespace Zeto {
namespace Authz {
namespace Filter {

using Executor = std::function<void(std::function<void()>)>;

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_EXECUTOR_H_
