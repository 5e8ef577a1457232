// SPDX-License-Identifier: Apache-2.0
// AsyncApiResultCb is the result callback of a call: it takes the result, the
// progress and a continuation. Any callable of that signature converts to it;
// copies share nothing but what the callable's copy shares.
#ifndef FRAMEWORK_ASYNC_API_RESULT_CB_H_
#define FRAMEWORK_ASYNC_API_RESULT_CB_H_

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/method_result.h"
#include "framework/progress.h"

namespace Zeto {
namespace Core {

class AsyncApiResultCb {
 public:
  using Continuation = std::function<void(std::shared_ptr<AsyncApiResultCb>)>;
  using Function = std::function<void(const std::shared_ptr<const MethodResult>&,
                                      const Zeto::Progress&, const Continuation&)>;

  AsyncApiResultCb() = default;
  template <typename F,
            typename = std::enable_if_t<!std::is_same<std::decay_t<F>, AsyncApiResultCb>::value &&
                                        std::is_constructible<Function, F&&>::value>>
  AsyncApiResultCb(F&& function)  // NOLINT(google-explicit-constructor): callables convert
      : function_(std::forward<F>(function)) {}

  void operator()(const std::shared_ptr<const MethodResult>& result, const Zeto::Progress& progress,
                  const Continuation& continuation) const {
    function_(result, progress, continuation);
  }
  explicit operator bool() const { return static_cast<bool>(function_); }

 private:
  Function function_;
};

}  // namespace Core
}  // namespace Zeto
#endif  // FRAMEWORK_ASYNC_API_RESULT_CB_H_
