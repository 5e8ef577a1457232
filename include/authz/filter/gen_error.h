// SPDX-License-Identifier: Apache-2.0
// GenError<T> is the job that answers a call with the standard error T
// (Unauthorized or OperationNotFound) carrying `messages`. It owns copies of
// what it needs and may run on any thread.
#ifndef AUTHZ_FILTER_GEN_ERROR_H_
#define AUTHZ_FILTER_GEN_ERROR_H_

#include <list>

#include "authz/filter/reply.h"
#include "framework/async_api_result_cb.h"
#include "framework/error_factory.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Filter {

template <typename T>
struct GenError {
  Core::AsyncApiResultCb resultCb;
  std::list<BaseMessage> messages;

  void operator()() const { ReplyWithError(resultCb, Data::ErrorFactory::GetError<T>(messages)); }
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_GEN_ERROR_H_
