// SPDX-License-Identifier: Apache-2.0
// Every reply of this library's filters is an error result passed with the
// final progress (0, 1, 1) and an empty continuation.
#ifndef AUTHZ_FILTER_REPLY_H_
#define AUTHZ_FILTER_REPLY_H_

#include <memory>

#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/method_result.h"
#include "framework/progress.h"

namespace Zeto {
namespace Authz {
namespace Filter {

inline Zeto::Progress FinalProgress() { return Zeto::Progress{0, 1, 1}; }

// Answers a call with `error`.
inline void ReplyWithError(const Core::AsyncApiResultCb& resultCb,
                           const std::shared_ptr<const Data::ErrorValue>& error) {
  resultCb(Core::MethodResult::GetErrorInstance(error), FinalProgress(),
           Core::AsyncApiResultCb::Continuation());
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_REPLY_H_
